#!/usr/bin/env bash
# Installs the demo sample content into the user's sample folder, unless a
# valid sample folder is already there (every line of its MANIFEST.txt names
# a file or folder that exists).
#
# Builds nothing: it runs the content generator built by scripts/build.sh,
# which writes the pack and PlinkoraSamples.zip into <build>/content, then
# unpacks that archive into the sample folder, as the plug-in's own download
# would. The archive is also what a content server serves.
#
# Environment: PLINKORA_BUILD_DIR (default ./build), PLINKORA_CONTENT_GENERATOR
# (default: the generator in the build folder), XDG_DATA_HOME.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${PLINKORA_BUILD_DIR:-$ROOT/build}"
GENERATOR="${PLINKORA_CONTENT_GENERATOR:-$BUILD_DIR/tools/PlinkoraContentPack_artefacts/Release/PlinkoraContentPack}"
SAMPLES="${XDG_DATA_HOME:-$HOME/.local/share}/Sorvane Audio/Plinkora/Samples"
CONTENT_DIR="$BUILD_DIR/content"
ARCHIVE="$CONTENT_DIR/PlinkoraSamples.zip"

# True when the folder holds a manifest and everything that it lists.
folder_is_valid() {
    local folder="$1" line
    [ -f "$folder/MANIFEST.txt" ] || return 1
    while IFS= read -r line || [ -n "$line" ]; do
        line="${line%$'\r'}"
        [ -e "$folder/$line" ] || return 1
    done < "$folder/MANIFEST.txt"
}

if folder_is_valid "$SAMPLES"; then
    echo "The sample folder is already complete: $SAMPLES"
    exit 0
fi

if [ ! -x "$GENERATOR" ]; then
    echo "The content generator is missing ($GENERATOR): run scripts/build.sh first." >&2
    exit 1
fi

"$GENERATOR" "$CONTENT_DIR"

mkdir -p "$SAMPLES"
unzip -o -q "$ARCHIVE" -d "$SAMPLES"

if ! folder_is_valid "$SAMPLES"; then
    echo "The sample folder is still incomplete after unpacking: $SAMPLES" >&2
    exit 1
fi

echo "Installed the sample content into $SAMPLES"
echo "The archive for a content server is $ARCHIVE"
