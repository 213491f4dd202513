#!/usr/bin/env bash
# Runs scripts/install-content.sh against a fresh home and build folder: it
# installs a valid sample folder, leaves a valid one alone, completes a
# damaged one, and fails clearly without the generator.
set -euo pipefail
GENERATOR="$(realpath "$1")"
SCRIPT="$(realpath "$2")"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data"
export PLINKORA_BUILD_DIR="$WORK/build" PLINKORA_CONTENT_GENERATOR="$GENERATOR"
SAMPLES="$XDG_DATA_HOME/Sorvane Audio/Plinkora/Samples"
fail() { echo "FAIL: $*"; exit 1; }

# A fresh machine: the pack is generated into the build folder and installed.
out="$(bash "$SCRIPT")"
grep -q "Installed the sample content" <<<"$out" || fail "first run did not install: $out"
[ -f "$PLINKORA_BUILD_DIR/content/PlinkoraSamples.zip" ] || fail "no archive in the build folder"
count=0
while IFS= read -r line; do
    [ -e "$SAMPLES/$line" ] || fail "missing after install: $line"
    count=$((count + 1))
done < "$SAMPLES/MANIFEST.txt"
[ "$count" -gt 100 ] || fail "only $count manifest lines"
for name in "Typewriter" "Computer Keyboard" "MIDI Keyboard" "Marshal Kit" "Micron Kit" \
            "Uppercut Kit" "Voltage Kit" "Typewriter Bells" "Typewriter Buzz"; do
    [ -f "$SAMPLES/$name.xml" ] || fail "no $name.xml"
done

# A complete folder is left alone, without generating anything.
rm -rf "$PLINKORA_BUILD_DIR/content"
out="$(bash "$SCRIPT")"
grep -q "already complete" <<<"$out" || fail "second run did not see the valid folder: $out"
[ ! -e "$PLINKORA_BUILD_DIR/content" ] || fail "generated again although the folder was valid"

# A damaged folder is completed again.
rm "$SAMPLES/Typewriter/bell.wav"
out="$(bash "$SCRIPT")"
grep -q "Installed the sample content" <<<"$out" || fail "damaged folder not reinstalled: $out"
[ -f "$SAMPLES/Typewriter/bell.wav" ] || fail "bell.wav not restored"

# Manifest lines that lead out of the folder never count as present, even
# when something exists where they point, as in the plug-in.
outside="$(dirname "$SAMPLES")/outside.txt"
echo "outside" > "$outside"
for line in "../outside.txt" "Typewriter/../../outside.txt" "$outside"; do
    printf '%s\n' "$line" >> "$SAMPLES/MANIFEST.txt"
    out="$(bash "$SCRIPT")"
    grep -q "Installed the sample content" <<<"$out" || fail "manifest line '$line' passed: $out"
done
# A detour that lands inside the folder does count.
printf 'Typewriter/../Typewriter.xml\r\n' >> "$SAMPLES/MANIFEST.txt"
out="$(bash "$SCRIPT")"
grep -q "already complete" <<<"$out" || fail "a detour inside the folder failed: $out"

# A relative XDG_DATA_HOME is ignored: the folder goes below ~/.local/share.
mkdir -p "$WORK/cwd"
out="$(cd "$WORK/cwd" && XDG_DATA_HOME="relative/data" bash "$SCRIPT")"
grep -q "Installed the sample content" <<<"$out" || fail "no install with a relative XDG_DATA_HOME: $out"
[ -f "$HOME/.local/share/Sorvane Audio/Plinkora/Samples/MANIFEST.txt" ] || fail "not installed below ~/.local/share"
[ ! -e "$WORK/cwd/relative" ] || fail "installed below the relative XDG_DATA_HOME"

# Without the generator the script says what to do and fails.
rm "$SAMPLES/MANIFEST.txt"
if PLINKORA_CONTENT_GENERATOR="$WORK/missing" bash "$SCRIPT" > /dev/null 2> "$WORK/err"; then
    fail "succeeded without a generator"
fi
grep -q "run scripts/build.sh first" "$WORK/err" || fail "unclear message: $(cat "$WORK/err")"

echo "PASS"
