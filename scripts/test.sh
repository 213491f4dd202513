#!/usr/bin/env bash
# Sets up the machine, builds every target and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${PLINKORA_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh"

cd "$BUILD_DIR"
JOBS="${PLINKORA_JOBS:-$(nproc)}"
if [ -z "${DISPLAY:-}" ]; then
    # Tests that open windows need an X server with a window manager.
    exec xvfb-run -a -s "-screen 0 1280x1024x24" \
        bash "$ROOT/scripts/with-wm.sh" ctest --output-on-failure -j "$JOBS"
fi
exec ctest --output-on-failure -j "$JOBS"
