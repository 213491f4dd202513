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
# The plug-in's rule: only an absolute XDG_DATA_HOME counts; otherwise ~/.local/share.
DATA_HOME="${XDG_DATA_HOME:-}"
[[ "$DATA_HOME" == /* ]] || DATA_HOME="$HOME/.local/share"
SAMPLES="$DATA_HOME/Sorvane Audio/Plinkora/Samples"
CONTENT_DIR="$BUILD_DIR/content"
ARCHIVE="$CONTENT_DIR/PlinkoraSamples.zip"

# The plug-in's rule for a manifest line: the path it names, with "." and
# ".." steps resolved as written (an absolute line stands for itself), must be
# the folder or lie inside it, and something must exist there.
entry_is_present() {
    local folder="$1" line="$2" path
    case "$line" in
        /*) path="$line" ;;
        "~" | "~/"*) path="$HOME${line#"~"}" ;;
        "~"*) return 1 ;;  # another user's home folder
        *) path="$folder/$line" ;;
    esac
    path="$(realpath -m -s -- "$path")"
    [[ "$path" == "$folder" || "$path" == "$folder"/* ]] || return 1
    [ -e "$path" ]
}

# True when the folder holds a manifest and everything that it lists. Lines
# end at LF, CR LF or a lone CR, as the plug-in reads them.
folder_is_valid() {
    local folder line
    folder="$(realpath -m -s -- "$1")"
    [ -f "$folder/MANIFEST.txt" ] || return 1
    while IFS= read -r line || [ -n "$line" ]; do
        entry_is_present "$folder" "$line" || return 1
    done < <(tr '\r' '\n' < "$folder/MANIFEST.txt")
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
