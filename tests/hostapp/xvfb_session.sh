# Sourced by the tests that drive a real bwhost on a virtual display. Exits 77 (skipped)
# when Xvfb, openbox, xdotool or xprop is missing; makes the work folder $work, ends at exit
# every process whose id is in $pids, and gives fail (counted in $failures),
# window_named, window_gone, active_window, until_true, shoot (into $out, without
# import: no screenshot) and start_display.
for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
# The layouts bwhost keeps for its users stay in the work folder.
export XDG_CONFIG_HOME=$work/config
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Every wait below is for a condition, bounded by $wait_limit seconds: under the
# sanitizers, beside a parallel test run or on two cores a window may take many seconds
# to come where an idle machine takes a blink.
wait_limit=60

# Runs the command every tenth of a second until it succeeds; false after $wait_limit s.
until_true() {
    local deadline=$((SECONDS + wait_limit))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# The visible window whose title is exactly $1, now.
visible_named() {
    local id
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return 0; }
    done
    return 1
}

not_visible_named() {
    ! visible_named "$1" >/dev/null
}

# A window whose title is exactly $1, waited for.
window_named() {
    until_true visible_named "$1"
}

# Waits until no window titled exactly $1 shows.
window_gone() {
    until_true not_visible_named "$1"
}

openbox_manages() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

is_active() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# Waits until window $1 has the keyboard: keys sent before the window manager gives it
# the focus go to the window that had it.
active_window() {
    until_true is_active "$1" || fail "window $1 ($(xdotool getwindowname "$1" 2>/dev/null)) never got the focus"
}

shoot() {
    command -v import >/dev/null && import -window "$1" "$out/$2.png"
}

# Xvfb on a display number nobody uses, chosen by the server itself, and openbox on it;
# DISPLAY names it from then on. Without -noreset the server starts afresh whenever its
# last client leaves, and refuses whoever connects meanwhile: a probe that came and went
# before openbox connected made openbox fail to open the display.
start_display() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    until_true test -s "$work/display" || { cat "$work/xvfb.log"; echo "FAIL: Xvfb gave no display"; exit 1; }
    export DISPLAY=:$(tr -d '\n' <"$work/display")
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    # Windows mapped before openbox manages the screen get no frame and no focus.
    until_true openbox_manages || { cat "$work/openbox.log"; echo "FAIL: openbox did not start"; exit 1; }
}
