#!/usr/bin/env bash
# Sets up the machine, builds Plinkora and installs the VST3 and LV2 into the
# user's plug-in folders (~/.vst3 and ~/.lv2).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${PLINKORA_BUILD_DIR:-$ROOT/build}"

bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh"

ARTEFACTS="$BUILD_DIR/Plinkora_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Plinkora.vst3" "$HOME/.lv2/Plinkora.lv2"
cp -R "$ARTEFACTS/VST3/Plinkora.vst3" "$HOME/.vst3/"
cp -R "$ARTEFACTS/LV2/Plinkora.lv2" "$HOME/.lv2/"
echo "Installed Plinkora.vst3 into $HOME/.vst3 and Plinkora.lv2 into $HOME/.lv2"
echo "Standalone: $ARTEFACTS/Standalone/Plinkora"
