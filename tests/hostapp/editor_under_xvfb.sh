#!/usr/bin/env bash
# The entry editor in a real bwhost on a virtual display, driven by keys and clicks as a
# user drives it: Insert opens the new entry and Esc closes it, Enter views the current
# row, the 编辑 button edits it, Delete asks before deleting, Ctrl+H shows its history.
# Screenshots of the editor in each mode and for three business types, and of the
# history, go to the output folder, to be looked at.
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
# The window manager has placed the window once it has the focus.
active_window "$host"
# The grid's first row, which gets the focus.
xdotool mousemove --window "$host" "$(scaled 300)" "$(scaled 200)" click 1

# Insert: a new entry, closed again with Esc.
xdotool key Insert
if editor=$(window_named "新建－承分销业务"); then
    active_window "$editor"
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
    editor_height() {
        eval "$(xdotool getwindowgeometry --shell "$editor")"
        near "$HEIGHT" "$(scaled 402)"
    }
    until_true editor_height || fail "4104 leaves the editor ${HEIGHT} high"
    xdotool key Escape
    window_gone "新建－承分销业务" || fail "Esc did not close the new entry"
else
    fail "Insert opened no 新建－承分销业务"
fi

# Runs the command after $1 and $2 in the host, expects a window called $1, shoots it
# as $2 and closes it again with Esc.
opens_and_closes() {
    local name=$1 shot=$2 id
    shift 2
    active_window "$host"
    "$@"
    if id=$(window_named "$name"); then
        active_window "$id"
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

# Ctrl+H: the current row's history, named after its entry; Esc closes it.
history_shown() {
    xdotool search --onlyvisible --name "^修改记录 - 承分销业务条目[0-9]+\$" 2>/dev/null | head -1 | grep .
}
no_history_shown() {
    ! xdotool search --onlyvisible --name "^修改记录 - " >/dev/null 2>&1
}
active_window "$host"
xdotool key ctrl+h
if history=$(until_true history_shown); then
    active_window "$history"
    shoot "$history" history
    xdotool key Escape
    until_true no_history_shown || fail "Esc did not close the history"
else
    fail "Ctrl+H opened no 修改记录"
fi

# Keys as a user presses them, counted: `press KEY...` one key (or chord) each,
# `typed TEXT` one key per character. Each is echoed, so that the log shows what was pressed.
keys=0
press() {
    local k
    for k in "$@"; do
        xdotool key --clearmodifiers "$k"
        keys=$((keys + 1))
        sleep 0.15
    done
    echo "keys: $*"
}
typed() {
    xdotool type --delay 60 "$1"
    keys=$((keys + ${#1}))
    sleep 0.2
    echo "typed: $1"
}

# The stored entries of book 1001 on a day, one line each: date, code, type, channel, own
# account, amount, fee, quantity.
stored() {
    "$bin/bwctl" call UnderwriteTrade_List "<Param fundid=\"1001\" ksrq=\"$1\" jsrq=\"$1\" zqnm=\"\"/>" --rows \
        --database "$database" --user admin 2>/dev/null | awk -F'\t' 'NR > 1 { print $2, $3, $7, $8, $14, $10, $11, $12 }'
}

# What a save stores is there once its keys have been handled: waited for.
expect_stored() {
    local day=$1 want=$2 got
    stored_as_wanted() {
        got=$(stored "$day")
        [ "$got" = "$want" ]
    }
    until_true stored_as_wanted
    echo "stored on $day:"
    echo "$got" | sed 's/^/    /'
    [ "$got" = "$want" ] || fail "stored on $day: wanted [$want]"
}

# The editor by keys: it opens on the checked business type (a first Enter saves nothing),
# dates are typed whole after Tab and after Shift+Tab, a date that does not exist is refused
# and the former one kept, a full security code and Enter choose the security, Ctrl+Enter
# saves and starts the next entry on 证券代码, Esc ends the series.
active_window "$host"
press Insert
if editor=$(window_named "新建－承分销业务"); then
    active_window "$editor"
    press Return            # on 分销卖出: moves on to 选择账套
    visible_named "新建－承分销业务" >/dev/null || fail "a first Enter closed the new entry"
    press Tab               # 日期
    typed 20250618
    press Return            # 证券代码
    typed 600413
    press Return Return     # chosen, then on to 数量
    typed 5000
    press Return            # 金额
    typed 1234567.89
    shoot "$editor" editor-keys-typed
    press ctrl+Return
    expect_stored 2025-06-18 "2025-06-18 600413 4101 3  1234567.89 0 5000"
    # The next entry: the cursor on 证券代码; Shift+Tab back to the date.
    press shift+Tab
    typed 2025-06-17
    press Return
    typed 9000012
    press Return Return Return # chosen; the read-only name and fee are passed: 数量, 金额
    typed 88
    press Tab Tab Tab Tab      # 承销商, 途径, 交收方式, 交易对手
    shoot "$editor" editor-keys-long-label
    press ctrl+Return
    expect_stored 2025-06-17 "2025-06-17 9000012 4101 3  88 0 0"
    # A day that does not exist: refused, the former date kept, the focus back on it.
    press shift+Tab
    typed 2025-06-31
    press Return
    if box=$(window_named "输入日期"); then
        active_window "$box"
        shoot "$box" editor-keys-date-refused
        press Return
    else
        fail "2025-06-31 was not refused"
    fi
    active_window "$editor"
    typed 20250618
    press Return
    typed 600414
    press Return Return
    typed 1
    press Return
    # No amount yet: the check says so in a box whose title shows whole, then the
    # focus is on 金额.
    press ctrl+Return
    if box=$(window_named "保存承分销业务条目"); then
        command -v import >/dev/null && import -window root -crop 900x500+350+300 "$out/check-amount-box.png"
        eval "$(xdotool getwindowgeometry --shell "$box")"
        [ "$WIDTH" -ge "$(scaled 240)" ] || fail "the box titled 保存承分销业务条目 is only $WIDTH wide"
        active_window "$box"
        press Return
    else
        fail "Ctrl+Enter without an amount showed no 保存承分销业务条目"
    fi
    active_window "$editor"
    typed 7
    press ctrl+Return
    expect_stored 2025-06-18 "2025-06-18 600413 4101 3  1234567.89 0 5000
2025-06-18 600414 4101 3  7 0 1"
    press Escape
    window_gone "新建－承分销业务" || fail "Esc did not end the series"
else
    fail "Insert opened no 新建－承分销业务"
fi

# A day's entries at speed: ten sales of one day by repeat entry, the first with its date
# and own account, each further one its code, quantity and amount.
active_window "$host"
keys=0
started=$(date +%s.%N)
press Insert
if editor=$(window_named "新建－承分销业务"); then
    active_window "$editor"
    press Tab Tab             # 选择账套, 日期
    typed 20250620
    press Return
    for i in 0 1 2 3 4 5 6 7 8 9; do
        typed $((600100 + i))
        press Return Return
        typed $((1000 * (i + 1)))
        press Return
        typed "$((100000 + i)).5"
        if [ "$i" -eq 0 ]; then
            press Return Return Return Return Return Down # 承销商, 途径, 交收方式, 交易对手, 本方账号: the first
        fi
        press ctrl+Return
    done
    press Escape
    window_gone "新建－承分销业务" || fail "Esc did not end the day's series"
else
    fail "Insert opened no 新建－承分销业务"
fi
ended=$(date +%s.%N)
echo "ten entries of one day: $keys keys, $(echo "$ended - $started" | bc) s"
want=""
for i in 0 1 2 3 4 5 6 7 8 9; do
    want+="2025-06-20 $((600100 + i)) 4101 3 08991001002 $((100000 + i)).5 0 $((1000 * (i + 1)))"$'\n'
done
expect_stored 2025-06-20 "${want%$'\n'}"
shoot "$host" list-after-series

kill -0 "${pids[2]}" 2>/dev/null || fail "bwhost ended"
command -v import >/dev/null && echo "screenshots in $out"
[ "$failures" -eq 0 ]
