# Sourced by the tests that drive a real bwhost on a virtual display. Exits 77 (skipped)
# when Xvfb, openbox or xdotool is missing; makes the work folder $work, ends at exit
# every process whose id is in $pids, and gives fail (counted in $failures),
# window_named, shoot (into $out, without import: no screenshot) and start_display.
for tool in Xvfb openbox xdotool; do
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

# A window whose title is exactly $1, waited for up to five seconds.
window_named() {
    local id name
    for _ in $(seq 50); do
        for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            name=$(xdotool getwindowname "$id" 2>/dev/null)
            [ "$name" = "$1" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

shoot() {
    command -v import >/dev/null && import -window "$1" "$out/$2.png"
}

# Xvfb on a display number nobody uses, chosen by the server itself, and openbox on it;
# DISPLAY names it from then on.
start_display() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(tr -d '\n' <"$work/display")
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
}
