#!/usr/bin/env bash
# Builds everything and runs every test. --sanitize builds with the address and
# undefined-behaviour sanitizers (in build-asan/), as CI does.
set -euo pipefail
bw_root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$bw_root/scripts/setup.sh"

dir=$bw_root/build
opts=(-DCMAKE_BUILD_TYPE=Debug)
if [ "${1:-}" = "--sanitize" ]; then
    dir=$bw_root/build-asan
    opts+=(-DBW_SANITIZE=ON)
fi

bw_install_packages
bw_build "$dir" "${opts[@]}"
cd "$dir"
ctest --output-on-failure -j "$(nproc)" </dev/null
