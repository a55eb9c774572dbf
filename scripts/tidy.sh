#!/usr/bin/env bash
# scripts/tidy.sh BUILD_DIR: runs clang-tidy with the checks of .clang-tidy over every
# source file of the project's own (not what moc and uic generate), as BUILD_DIR
# compiles it, and exits 1 on any warning. BUILD_DIR is configured (with the
# benchmarks, so they are checked too) and its generated headers made when needed.
# BW_TIDY_JOBS sets how many files are checked at once (default: every core).
set -euo pipefail
bw_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$bw_root/scripts/setup.sh"
dir=${1:?"usage: scripts/tidy.sh BUILD_DIR"}
jobs=${BW_TIDY_JOBS:-$(nproc)}

bw_install_packages "${bw_tidy_packages[@]}"
cmake -S "$bw_root" -B "$dir" -G Ninja -DBW_BENCH=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# The sources include what moc and uic write, so those run first.
mapfile -t autogen < <(ninja -C "$dir" -t targets all | sed -n 's/^\([A-Za-z0-9_]*_autogen\): phony$/\1/p')
[ ${#autogen[@]} -eq 0 ] || cmake --build "$dir" -j "$jobs" --target "${autogen[@]}" >/dev/null

# The project's folders under the root; a build folder inside the root is none of them.
root_pattern=$(printf '%s' "$bw_root" | sed 's/[][\.*^$+?(){}|]/\\&/g')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run-clang-tidy-14 -p "$dir" -j "$jobs" -quiet -clang-tidy-binary clang-tidy-14 \
    "^$root_pattern/(framework|hostlibs|services|module|hostapp|fuzz|bench|tests)/" >"$work/raw" 2>&1 || true
# run-clang-tidy always asks for colours.
sed 's/\x1b\[[0-9;]*m//g' "$work/raw" >"$work/log"
checked=$(grep -c '^clang-tidy-14 ' "$work/log" || true)
if [ "$checked" -eq 0 ]; then
    cat "$work/log"
    echo "clang-tidy: no file of the project in $dir/compile_commands.json" >&2
    exit 1
fi
# A header is reported once for each file that includes it.
grep -E '^/.*: (warning|error): ' "$work/log" | sort -u >"$work/found" || true
found=$(wc -l <"$work/found")
if [ "$found" -ne 0 ]; then
    grep -vE '^(clang-tidy-14 |[0-9]+ warnings? (and [0-9]+ errors? )?generated|Suppressed [0-9]+ warnings|Use -header-filter|Enabled checks:|    [a-z])' "$work/log"
    echo "clang-tidy: $found warnings in $checked files"
    exit 1
fi
echo "clang-tidy: no warnings in $checked files"
