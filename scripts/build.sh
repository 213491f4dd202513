#!/usr/bin/env bash
# Configures and builds every target into ./build (or $PLINKORA_BUILD_DIR);
# arguments go to the configure step. A new build folder uses Ninja where it
# is installed (it starts a program's own sources while the libraries it
# links are still compiling); a folder keeps the generator it was made with,
# and $CMAKE_GENERATOR, when set, decides.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${PLINKORA_BUILD_DIR:-$ROOT/build}"
JOBS="${PLINKORA_JOBS:-$(nproc)}"

generator=()
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] && [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

cmake "${generator[@]}" -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$BUILD_DIR" --parallel "$JOBS"
