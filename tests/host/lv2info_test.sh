#!/usr/bin/env bash
# Loads the built LV2 bundle with lilv's lv2info, a real host library, and
# checks what a host sees: one instrument, MIDI in, two audio outputs, no
# audio input and the 58 parameters.
set -euo pipefail
LV2_DIR="$(realpath "$1")"
URI="$2"

export LV2_PATH="$LV2_DIR:/usr/lib/lv2"
fail() { echo "FAIL: $*"; exit 1; }

ttl="$LV2_DIR/Plinkora.lv2/dsp.ttl"
manifest="$LV2_DIR/Plinkora.lv2/manifest.ttl"

# The plug-in's own description declares it an instrument; a host without the
# LV2 specification bundles reads the class from there.
description="$(cat "$manifest" "$ttl")"
subject="$(awk -v uri="<$URI>" '$1 == uri {on = 1; next} on && /^$/ {on = 0} on' <<<"$description")"
grep -q "^[[:space:]]*a lv2:InstrumentPlugin *;" <<<"$subject" ||
    fail "the bundle's description does not declare <$URI> a lv2:InstrumentPlugin"

lv2ls | grep -qx "$URI" || fail "lv2ls does not list $URI"
info="$(lv2info "$URI")"

# lilv names the class "Instrument Plugin" only where the LV2 specification
# bundles are installed (Debian's lv2-dev); without them it says "Plugin".
class="$(sed -n 's/^\tClass: *//p' <<<"$info")"
[ "$class" = "Instrument Plugin" ] ||
    fail "lv2info reports the class \"$class\", not \"Instrument Plugin\" (are the LV2 specification bundles of lv2-dev installed? run scripts/setup.sh)"
grep -q "Name: *Plinkora" <<<"$info" || fail "wrong name"

ports="$(awk '/^\tPort [0-9]+:/{if (p) print p; p=""; next} /Type:|^\t\t +http/{p=p" "$NF} END{print p}' <<<"$info")"
audio_out=$(grep -c "AudioPort.*OutputPort\|OutputPort.*AudioPort" <<<"$ports" || true)
audio_in=$(grep -c "AudioPort.*InputPort\|InputPort.*AudioPort" <<<"$ports" || true)
atom_in=$(grep -c "AtomPort.*InputPort\|InputPort.*AtomPort" <<<"$ports" || true)
[ "$audio_out" -eq 2 ] || fail "expected 2 audio outputs, found $audio_out"
[ "$audio_in" -eq 0 ] || fail "expected no audio input, found $audio_in"
[ "$atom_in" -eq 1 ] || fail "expected one event input, found $atom_in"

# The maker's addresses are given or left out, never empty (an empty <> is the bundle's own path).
! grep -q "foaf:\(homepage\|mbox\) *<>" "$ttl" || fail "empty author homepage or e-mail in dsp.ttl"
grep -q "atom:supports midi:MidiEvent\|midi:MidiEvent" "$ttl" || fail "no MIDI input"
params=$(grep -c "a lv2:Parameter" "$ttl")
[ "$params" -eq 58 ] || fail "expected 58 parameters, found $params"

echo "lv2info: Plinkora is an instrument with MIDI in, 2 audio outputs and 58 parameters"
