#!/usr/bin/env bash
# The entry editor in a real bwhost on a virtual display, driven by keys and clicks as a
# user drives it: Insert opens the new entry and Esc closes it, Enter views the current
# row, the 编辑 button edits it, Delete asks before deleting. Screenshots of the editor
# in each mode and for three business types go to the output folder, to be looked at.
#
#   editor_under_xvfb.sh BIN_DIR OUT_DIR [DPI]
#
# Exits 77 (skipped) when Xvfb, openbox or xdotool is missing; takes no screenshots
# without import (ImageMagick).
set -uo pipefail

bin=$1
out=$2
dpi=${3:-96}
mkdir -p "$out"
source "$(dirname "$0")/xvfb_session.sh"

window_gone() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

scaled() {
    echo $(($1 * dpi / 96))
}

# Sizes scaled by the screen may round a pixel or two either way.
near() {
    local d=$(($1 - $2))
    [ "${d#-}" -le 2 ]
}

database=sqlite:$work/demo.sqlite
"$bin/bwctl" init-db --demo --database "$database" >"$work/init.log" 2>&1 || { cat "$work/init.log"; exit 1; }

start_display
QT_FONT_DPI=$dpi "$bin/bwhost" --database "$database" --user admin >"$work/bwhost.log" 2>&1 &
pids+=($!)

host=$(window_named "基金估值核算系统") || { cat "$work/bwhost.log"; echo "FAIL: bwhost did not open"; exit 1; }
sleep 1
# The grid's first row, which gets the focus.
xdotool mousemove --window "$host" "$(scaled 300)" "$(scaled 200)" click 1
sleep 0.3

# Insert: a new entry, closed again with Esc.
xdotool key Insert
if editor=$(window_named "新建－承分销业务"); then
    eval "$(xdotool getwindowgeometry --shell "$editor")"
    near "$WIDTH" "$(scaled 610)" && near "$HEIGHT" "$(scaled 466)" || fail "new entry is ${WIDTH}x${HEIGHT}"
    shoot "$editor" editor-new-4101
    # The business types with their bands: 4100, 4102, 4104.
    for shot in "4100 101" "4102 346" "4104 472"; do
        set -- $shot
        xdotool mousemove --window "$editor" "$(scaled "$2")" "$(scaled 78)" click 1
        sleep 0.5
        shoot "$editor" "editor-new-$1"
    done
    eval "$(xdotool getwindowgeometry --shell "$editor")"
    near "$HEIGHT" "$(scaled 402)" || fail "4104 leaves the editor ${HEIGHT} high"
    xdotool key Escape
    window_gone "新建－承分销业务" || fail "Esc did not close the new entry"
else
    fail "Insert opened no 新建－承分销业务"
fi

# Runs the command after $1 and $2, expects a window called $1, shoots it as $2 and
# closes it again with Esc.
opens_and_closes() {
    local name=$1 shot=$2 id
    shift 2
    "$@"
    if id=$(window_named "$name"); then
        shoot "$id" "$shot"
        xdotool key Escape
        window_gone "$name" || fail "Esc did not close $name"
    else
        fail "$* opened no $name"
    fi
}

# Enter views the current row; the 编辑 button of the tool bar edits it; Delete asks,
# and Esc answers Cancel.
opens_and_closes "查看－承分销业务" editor-view xdotool key Return
opens_and_closes "编辑－承分销业务" editor-edit \
    xdotool mousemove --window "$host" "$(scaled 110)" "$(scaled 92)" click 1
opens_and_closes "确认删除" confirm-delete xdotool key Delete

kill -0 "${pids[2]}" 2>/dev/null || fail "bwhost ended"
command -v import >/dev/null && echo "screenshots in $out"
[ "$failures" -eq 0 ]
