#!/usr/bin/env bash
# Configures and builds every target into ./build (or $PLINKORA_BUILD_DIR).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${PLINKORA_BUILD_DIR:-$ROOT/build}"
JOBS="${PLINKORA_JOBS:-$(nproc)}"

cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$BUILD_DIR" --parallel "$JOBS"
