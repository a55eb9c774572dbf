#!/usr/bin/env bash
# Builds the benchmarks in release mode, runs every bench_* program and prints only
# their `ratio NAME VALUE`, `seconds`, `bytes_per_row`, `peak_mib` and `skipped` lines
# (plus a line for each program that fails). Extra arguments go to every program (e.g. --benchmark_filter=sort).
set -uo pipefail
bw_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$bw_root/build-bench
source "$bw_root/scripts/setup.sh"
bw_install_packages >&2 || exit 1

mkdir -p "$dir"
cmake -S "$bw_root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBW_BENCH=ON >"$dir/bench-configure.log" 2>&1 || {
    echo "FAILED configure (see $dir/bench-configure.log)"
    exit 1
}
cmake --build "$dir" -j "$(nproc)" >"$dir/bench-build.log" 2>&1 || {
    echo "FAILED build (see $dir/bench-build.log)"
    exit 1
}

status=0
for program in "$dir"/bin/bench_*; do
    [ -x "$program" ] || continue
    name=$(basename "$program")
    output=$("$program" "$@" 2>"$dir/$name.stderr" </dev/null)
    code=$?
    grep -E '^(ratio|seconds|bytes_per_row|peak_mib|skipped) ' <<<"$output"
    if [ $code -ne 0 ]; then
        echo "FAILED $name (exit $code, see $dir/$name.stderr)"
        status=1
    fi
done
exit $status
