#!/usr/bin/env bash
# Fetches the Kavivanar Regular font from the npm package @fontsource/kavivanar
# and converts its latin WOFF file to TrueType. The font is not kept in the
# repository; set-up and configuration call this script instead.
#
# Usage: fetch-font.sh <destination .ttf file>
set -euo pipefail

DEST="${1:?usage: fetch-font.sh <destination .ttf file>}"
PACKAGE="@fontsource/kavivanar@5.3.0"
WOFF="package/files/kavivanar-latin-400-normal.woff"

if [ -s "$DEST" ]; then
    exit 0
fi

for tool in npm tar woff2sfnt; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "fetch-font.sh: '$tool' is missing; run scripts/setup.sh first" >&2
        exit 1
    fi
done

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

(cd "$WORK" && npm pack --silent "$PACKAGE" >/dev/null)
tar -xzf "$WORK"/fontsource-kavivanar-*.tgz -C "$WORK" "$WOFF"
woff2sfnt "$WORK/$WOFF" > "$WORK/font.ttf" 2>/dev/null

if [ ! -s "$WORK/font.ttf" ]; then
    echo "fetch-font.sh: converting the font failed" >&2
    exit 1
fi

mkdir -p "$(dirname "$DEST")"
mv "$WORK/font.ttf" "$DEST"
echo "Fetched Kavivanar-Regular.ttf into $DEST"
