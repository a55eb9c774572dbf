#!/usr/bin/env bash
# The import's and the export's file dialogs in a real bwhost on a virtual display,
# opened from the tool bar as a user opens them and sent to the folder that holds the
# open SQLite database: the POSIX locks bwhost holds on the database's files (from
# /proc/locks) are the same before, while the dialog lists the folder, and after. The
# figures are printed; screenshots of the dialogs (Chinese sizes, types and dates) go
# to the output folder.
#
#   dialogs_under_xvfb.sh BIN_DIR OUT_DIR
#
# Exits 77 (skipped) when Xvfb, openbox or xdotool is missing, or /proc/locks is not
# there; takes no screenshots without import (ImageMagick).
set -uo pipefail

bin=$1
out=$2
[ -r /proc/locks ] || { echo "skipped: no /proc/locks"; exit 77; }
mkdir -p "$out"
source "$(dirname "$0")/xvfb_session.sh"

# Esc until the window is gone: the first may only close the name completer's list,
# which shows or not depending on when its listing came. An Esc the list of the screen
# gets does nothing.
close_with_escape() {
    local deadline=$((SECONDS + wait_limit)) tick
    while visible_named "$1" >/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        xdotool key Escape
        for tick in $(seq 10); do
            visible_named "$1" >/dev/null || return 0
            sleep 0.1
        done
    done
}

data=$work/data
mkdir -p "$data/归档"
database=sqlite:$data/demo.sqlite
"$bin/bwctl" init-db --demo --database "$database" >"$work/init.log" 2>&1 || { cat "$work/init.log"; exit 1; }
# Workbooks beside the database, so that the dialogs list sizes, types and dates.
head -c 3000 /dev/zero >"$data/承分销业务.xls"
head -c 300 /dev/zero >"$data/一月.xlsx"
touch -d "2024-03-05 14:03" "$data/承分销业务.xls" "$data/一月.xlsx"

# The locks process $1 holds on the files of the data folder. The kernel writes
# /proc/locks a page per read and may show a lock twice or miss one while other
# processes take and release theirs: each lock counts once, in the union of three reads.
held_locks() {
    local inodes
    inodes=$(stat -c %i "$data"/* 2>/dev/null | paste -sd'|')
    awk -v pid="$1" -v inodes="^($inodes)\$" \
        '$2 == "POSIX" && $5 == pid { n = split($6, f, ":"); if (f[n] ~ inodes) held[$4 " " $6 " " $7 " " $8] = 1 }
         END { c = 0; for (k in held) c++; print c }' /proc/locks /proc/locks /proc/locks
}

start_display
(cd "$work" && exec "$bin/bwhost" --database "$database" --user admin) >"$work/bwhost.log" 2>&1 &
pids+=($!)
host_pid=${pids[2]}

host=$(window_named "基金估值核算系统") || { cat "$work/bwhost.log"; echo "FAIL: bwhost did not open"; exit 1; }

# Clicks the tool button at $2 (x, y in the window at 96 dpi), expects the dialog $1,
# sends it to the data folder, and compares the locks once it has read the folder and
# once it is closed; $3 names the screenshot.
dialog_keeps_locks() {
    local title=$1 shot=$3 before during after id
    before=$(held_locks "$host_pid")
    [ "$before" -ge 1 ] || fail "bwhost holds no lock on its database before $title"
    active_window "$host"
    xdotool mousemove --window "$host" $2 click 1
    if ! id=$(window_named "$title"); then
        fail "no dialog $title"
        return
    fi
    active_window "$id"
    # A file of each dialog's own: the shell of the watch may make it later than grep looks.
    python3 "$(dirname "$0")/wait_folder_read.py" "$data" "$wait_limit" >"$work/watch-$shot" &
    local watcher=$!
    until_true grep -q watching "$work/watch-$shot" || fail "the watch on $data did not start"
    xdotool type --delay 20 "$data/"
    xdotool key Return
    wait "$watcher" || fail "$title did not list $data"
    during=$(held_locks "$host_pid")
    shoot "$id" "$shot"
    close_with_escape "$title" || fail "Esc did not close $title"
    after=$(held_locks "$host_pid")
    echo "locks $title: before $before, during $during, after $after"
    [ "$during" = "$before" ] && [ "$after" = "$before" ] || fail "$title changed the locks"
}

dialog_keeps_locks "选择导入的承分销数据文件" "273 92" dialog-import
dialog_keeps_locks "导出Excel" "311 92" dialog-export

kill -0 "$host_pid" 2>/dev/null || fail "bwhost ended"
command -v import >/dev/null && echo "screenshots in $out"
[ "$failures" -eq 0 ]
