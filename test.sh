#!/usr/bin/env bash
# Builds everything and runs every test. --sanitize builds with the address and
# undefined-behaviour sanitizers (in build-asan/), as CI does. --fuzz SECONDS builds
# the fuzz targets with clang's libFuzzer (in build-fuzz/) and runs each for that long.
set -euo pipefail
bw_root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$bw_root/scripts/setup.sh"

if [ "${1:-}" = "--fuzz" ]; then
    seconds=${2:?"--fuzz takes the seconds each target runs"}
    bw_install_packages "${bw_fuzz_packages[@]}"
    dir=$bw_root/build-fuzz
    CC=clang CXX=clang++ bw_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBW_FUZZ=ON --target fuzzers
    exec "$bw_root/scripts/fuzz.sh" "$dir" "$seconds"
fi

dir=$bw_root/build
opts=()
if [ "${1:-}" = "--sanitize" ]; then
    dir=$bw_root/build-asan
    opts+=(-DBW_SANITIZE=ON)
fi
# A build folder that run.sh configured keeps its build type, so that neither script
# rebuilds everything after the other.
[ -f "$dir/CMakeCache.txt" ] || opts+=(-DCMAKE_BUILD_TYPE=Debug)

bw_install_packages
bw_build "$dir" "${opts[@]}"
cd "$dir"
ctest --output-on-failure -j "$(nproc)" </dev/null
