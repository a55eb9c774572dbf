#!/usr/bin/env bash
# Builds the project and opens the host shell with the underwriting screen, signed in
# as the demo user admin (on a PostgreSQL server named by BW_DATABASE: as the role the
# server authenticated, which the demo data lets work in every demo book). The demo
# database is made on first start. Without a display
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
# user's data folder. BW_DATABASE is left for the programs to read, never put on their
# command lines: a password in it would show in the process list.
data_file=${XDG_DATA_HOME:-$HOME/.local/share}/bwunderwrite/underwrite.sqlite
database=()
user=(--user admin)
if [ -n "${BW_DATABASE:-}" ]; then
    case $BW_DATABASE in
        # On a shared server the user is the role the server authenticated.
        postgres*) user=() ;;
    esac
else
    database=(--database "sqlite:$data_file")
fi
if [ -n "${BW_DATABASE:-}" ] || [ ! -f "$data_file" ]; then
    # Loading the demo data again changes nothing, so a shared database is safe too.
    if [ -n "${BW_DATABASE:-}" ]; then
        echo "准备演示数据库（BW_DATABASE 所指的数据库）"
    else
        echo "准备演示数据库：$data_file"
    fi
    "$bin/bwctl" init-db --demo "${database[@]}" "${user[@]}" </dev/null
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    shot=$build/bwhost-screenshot.png
    echo "没有图形显示（DISPLAY 和 WAYLAND_DISPLAY 均未设置），改为在屏幕外绘制窗口。"
    "$bin/bwhost" "${database[@]}" "${user[@]}" --screenshot "$shot" </dev/null >/dev/null
    echo "截图：$shot"
    exit 0
fi

exec "$bin/bwhost" "${database[@]}" "${user[@]}" </dev/null
