#!/usr/bin/env bash
# Builds the project and opens the host shell with the underwriting screen, signed in
# as the demo user admin. The demo database is made on first start. Without a display
# the window is rendered offscreen into a PNG file instead, and its path printed.
set -euo pipefail
bw_root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$bw_root/scripts/setup.sh"

build=$bw_root/build
opts=()
# A build folder that test.sh configured keeps its build type, so that neither script
# rebuilds everything after the other.
[ -f "$build/CMakeCache.txt" ] || opts+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)

bw_install_packages
bw_build "$build" "${opts[@]}"
bin=$build/bin

# The database the host would choose itself: BW_DATABASE, else the file in the
# user's data folder.
data_file=${XDG_DATA_HOME:-$HOME/.local/share}/bwunderwrite/underwrite.sqlite
database=${BW_DATABASE:-sqlite:$data_file}
if [ -n "${BW_DATABASE:-}" ] || [ ! -f "$data_file" ]; then
    # Loading the demo data again changes nothing, so a shared database is safe too.
    if [ -n "${BW_DATABASE:-}" ]; then
        echo "准备演示数据库（BW_DATABASE 所指的数据库）"
    else
        echo "准备演示数据库：$data_file"
    fi
    "$bin/bwctl" init-db --demo --database "$database" --user admin </dev/null
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    shot=$build/bwhost-screenshot.png
    echo "没有图形显示（DISPLAY 和 WAYLAND_DISPLAY 均未设置），改为在屏幕外绘制窗口。"
    "$bin/bwhost" --database "$database" --user admin --screenshot "$shot" </dev/null >/dev/null
    echo "截图：$shot"
    exit 0
fi

exec "$bin/bwhost" --database "$database" --user admin </dev/null
