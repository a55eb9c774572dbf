# Sourced by test.sh and run.sh: installs the Debian packages the build needs,
# skipping what is there, and never asks anything.

bw_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev
    libpugixml-dev libpq-dev libssl-dev libzip-dev libexpat1-dev libgsf-1-dev libxlsxwriter-dev libsqlite3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    postgresql
    fonts-noto-cjk xvfb xauth
)

bw_install_packages() {
    local missing=()
    local p
    for p in "${bw_packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; return 1; }
        sudo=(sudo -n)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq </dev/null
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}

# bw_build BUILD_DIR [cmake options...]
bw_build() {
    local dir=$1; shift
    cmake -S "$bw_root" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}
