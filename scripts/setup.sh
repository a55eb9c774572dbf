# Sourced by test.sh and run.sh: installs the Debian packages the build needs,
# skipping what is there, and never asks anything.

bw_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl-dev
    libpugixml-dev libpq-dev libssl-dev libzip-dev zlib1g-dev libexpat1-dev libgsf-1-dev libxlsxwriter-dev libsqlite3-dev
    # the PDF's fonts cut down to the glyphs drawn (hb-subset)
    libharfbuzz-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    postgresql openssl
    fonts-noto-cjk qt6-translations-l10n xvfb xauth openbox xdotool
    # xprop, with which the virtual-display tests wait for the window manager
    x11-utils
    # readers of what the export writes, for its tests
    python3-openpyxl python3-xlrd libreoffice-calc-nogui poppler-utils qpdf
)

# What the fuzz build needs besides: clang with its libFuzzer runtime.
bw_fuzz_packages=(clang libclang-rt-14-dev)

# What scripts/tidy.sh needs besides.
bw_tidy_packages=(clang-tidy-14)

# bw_install_packages [extra packages...]
bw_install_packages() {
    local missing=()
    local p
    for p in "${bw_packages[@]}" "$@"; do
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

# bw_build BUILD_DIR [cmake options...] [--target TARGET]
bw_build() {
    local dir=$1; shift
    local options=() targets=()
    while [ $# -gt 0 ]; do
        if [ "$1" = "--target" ]; then targets+=(--target "$2"); shift 2; else options+=("$1"); shift; fi
    done
    cmake -S "$bw_root" -B "$dir" -G Ninja "${options[@]}" >/dev/null
    cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
}
