#!/usr/bin/env bash
# Installs every package that building, running and testing Plinkora needs.
# Safe to run again: packages already present are left alone.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

PACKAGES=(
    build-essential cmake ninja-build pkg-config git
    juce-modules-source
    libgtest-dev libgmock-dev libbenchmark-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev
    libxrandr-dev libxrender-dev libgl-dev
    libflac-dev libvorbis-dev libogg-dev zlib1g-dev
    xvfb xauth matchbox-window-manager x11-apps x11-utils netpbm
    # Real clicks through the X test extension in the host tests.
    xdotool
    lilv-utils jalv jackd2 jack-capture
    # jalv.qt5 embeds an X11 editor only with Qt's X11 extras; without them it
    # shows an empty window.
    libqt5x11extras5
    # The LV2 specification bundles: without them lilv hosts cannot tell an
    # instrument from any other plug-in (only recommended by JUCE's package).
    lv2-dev
    # JACK headers for the Standalone's JACK support (libjack is opened at run time).
    libjack-jackd2-dev
    woff-tools nodejs
    python3 zip unzip
    libasan8 libubsan1 libtsan2   # gcc's sanitizer runtimes, for build/asan and build/tsan
    clang-14 libclang-rt-14-dev   # libFuzzer and clang's sanitizers, for the fuzz targets (-DPLINKORA_FUZZ=ON)
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

# Some Node.js builds ship npm inside the nodejs package; Debian's own is separate.
if ! command -v npm >/dev/null 2>&1; then
    missing+=(npm)
fi

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    # jackd2 asks about real-time priority; answer no.
    echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The font embedded into the plug-in comes from npm; it is never committed.
bash "$ROOT/scripts/fetch-font.sh" "$ROOT/.cache/fonts/Kavivanar-Regular.ttf"
