#!/usr/bin/env bash
# scripts/fuzz.sh BUILD_DIR SECONDS: runs every fuzz target of a BW_FUZZ build for SECONDS,
# from its seeds and kept regressions, within 1 GiB and 10 s an input. New inputs go to
# a scratch corpus; an input that fails is saved and named, to be kept under
# fuzz/regressions/TARGET/ once fixed.
set -uo pipefail
bw_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$1
seconds=$2
work=$build/fuzz-runs
# The system libraries' own leaks (libgsf's on a broken file among them) are not ours.
export LSAN_OPTIONS=suppressions=$bw_root/tests/support/lsan.supp
mkdir -p "$work"
failed=0
for fuzzer in "$build"/bin/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    target=${name#fuzz_}
    scratch=$work/$target-corpus
    mkdir -p "$scratch" "$work/$target-artifacts"
    dict=()
    [ -f "$bw_root/fuzz/dict/$target.dict" ] && dict=(-dict="$bw_root/fuzz/dict/$target.dict")
    # Git keeps no empty folder, so a target without kept regressions has none.
    inputs=("$scratch")
    for kept in "$bw_root/fuzz/corpus/$target" "$bw_root/fuzz/regressions/$target"; do
        [ -d "$kept" ] && inputs+=("$kept")
    done
    log=$work/$target.log
    echo "== $target: ${seconds}s"
    "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work/$target-artifacts/" "${dict[@]}" \
        "${inputs[@]}" </dev/null >"$log" 2>&1
    status=$?
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|cov: [0-9]+' "$log" | tail -n 3
    if [ $status -ne 0 ]; then
        failed=1
        echo "$target FAILED (exit $status); the input is in $work/$target-artifacts/, the log in $log"
        grep -m 5 -E 'ERROR|SUMMARY|Test unit written' "$log" || tail -n 3 "$log"
    fi
done
if [ $failed -ne 0 ]; then
    echo "fuzzing found faults"
    exit 1
fi
echo "fuzzing found no fault"
