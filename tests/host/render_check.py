#!/usr/bin/env python3
"""Fixture and analysis for the real-host render test (jalv_render_test.sh).

  render_check.py fixture SAMPLE_FOLDER   writes a one-sound "Typewriter" instrument
  render_check.py phrase RATE             prints the jack_midiseq arguments of the phrase
  render_check.py analyse WAV             checks a recording of the phrase

The recording holds the instrument's left and right outputs and, as a third
channel, a reference tone (jack_midisine fed by the same MIDI): it sounds
exactly while a key is held, so it marks each note-on and note-off frame on the
recording's own clock.

Standard library only. Exit status: 0 when every check passes, 1 when the
instrument's sound fails a check, 2 when the recording itself is unusable.
"""

import array
import math
import os
import struct
import sys
import wave

# The phrase: (MIDI note, start in seconds after the sequencer starts, length in seconds).
# Note names as the instrument descriptions use them: C3 = 60, A3 = 69 (440 Hz).
PHRASE = [(69, 2.0, 1.0), (81, 3.5, 0.5)]
SEQUENCE_LOOP_SECONDS = 60.0  # longer than any run, so the phrase plays once

ROOT_NOTE = 69
RELEASE_SECONDS = 0.05
SAMPLE_FILE = "Typewriter/A3 Sine.wav"
SAMPLE_RATE = 44100
SAMPLE_SECONDS = 2.0
SAMPLE_AMPLITUDE = 0.5
SAMPLE_FADE_SECONDS = 0.01

# jack_midiseq strikes at velocity 64, so the sine sounds at about half its
# level: near -12 dBFS at the peak with the output gain at 0 dB.
SILENCE_DBFS = -90.0
SOUND_DBFS = -40.0
# At least 80% of the energy of every 0.1 s at the expected frequency: the sound
# is that sinusoid, within about 2.5 Hz.
PITCH_PIECE_SECONDS = 0.1
MIN_PITCH_ENERGY_SHARE = 0.8
SILENT_BEFORE_ONSET_FRAMES = 64       # guard against the reference's own first, near-zero sample
SOUND_SKIP_AFTER_ONSET_SECONDS = 0.05
SOUND_SKIP_BEFORE_OFFSET_SECONDS = 0.01
TAIL_AFTER_RELEASE_SECONDS = 0.15
MIN_WINDOW_SECONDS = 0.1
HELD_TOLERANCE_SECONDS = 0.005

# One sound over every key and velocity, sounding at its recorded pitch at A3.
# No loop: the note-off releases the envelope and the sound ends after the
# release.
DESCRIPTION = """<?xml version="1.0" encoding="UTF-8"?>
<PATCH>
  <SETTINGS NumVoices="4" VoiceStealingEnabled="true"/>
  <GROUPS>
    <GROUP>
      <SAMPLE Low="C-2" High="G8" MinVelocity="0" MaxVelocity="1"
              Attack="0" Decay="0" Sustain="1" Release="{release}" LoopMode="none">
        <DATA Filename="{file}" Root="A3" Gain="1"/>
      </SAMPLE>
    </GROUP>
  </GROUPS>
</PATCH>
"""


def note_frequency(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def dbfs(value):
    return 20.0 * math.log10(value) if value > 0.0 else float("-inf")


# ---------------------------------------------------------------- fixture

def write_fixture(folder):
    """The sample folder: "Typewriter.xml", its sine sample and "MANIFEST.txt"."""
    sample_path = os.path.join(folder, *SAMPLE_FILE.split("/"))
    os.makedirs(os.path.dirname(sample_path), exist_ok=True)

    frames = int(SAMPLE_SECONDS * SAMPLE_RATE)
    fade = int(SAMPLE_FADE_SECONDS * SAMPLE_RATE)
    step = 2.0 * math.pi * note_frequency(ROOT_NOTE) / SAMPLE_RATE
    pcm = array.array("h")
    for i in range(frames):
        envelope = min(1.0, i / fade, (frames - 1 - i) / fade)
        pcm.append(int(round(32767.0 * SAMPLE_AMPLITUDE * envelope * math.sin(step * i))))
    if sys.byteorder != "little":
        pcm.byteswap()

    with wave.open(sample_path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(SAMPLE_RATE)
        out.writeframes(pcm.tobytes())

    with open(os.path.join(folder, "Typewriter.xml"), "w", encoding="utf-8") as out:
        out.write(DESCRIPTION.format(release=RELEASE_SECONDS, file=SAMPLE_FILE))

    with open(os.path.join(folder, "MANIFEST.txt"), "w", encoding="utf-8") as out:
        out.write("Typewriter.xml\n" + SAMPLE_FILE + "\n")


def phrase_arguments(rate):
    """jack_midiseq's loop length, then start frame, note and length for each note."""
    args = [int(SEQUENCE_LOOP_SECONDS * rate)]
    for note, start, length in PHRASE:
        args += [int(start * rate), note, int(length * rate)]
    return " ".join(str(a) for a in args)


# ---------------------------------------------------------------- reading the recording

class BadRecording(Exception):
    pass


def read_wav(path):
    """(rate, [channel sample lists]) of a PCM or IEEE-float WAV, plain or extensible."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise BadRecording(f"{path} is not a WAV file")

    fmt = None
    samples = None
    pos = 12
    while pos + 8 <= len(data):
        chunk_id, size = struct.unpack_from("<4sI", data, pos)
        body = data[pos + 8:pos + 8 + size]
        if chunk_id == b"fmt ":
            fmt = body
        elif chunk_id == b"data":
            samples = body
        pos += 8 + size + (size & 1)

    if fmt is None or samples is None or len(fmt) < 16:
        raise BadRecording(f"{path} has no format or no data chunk")

    tag, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", fmt, 0)
    if tag == 0xFFFE and len(fmt) >= 26:
        tag = struct.unpack_from("<H", fmt, 24)[0]  # first field of the sub-format GUID

    width = bits // 8
    usable = len(samples) - len(samples) % (width * channels)
    samples = samples[:usable]

    if tag == 3 and bits in (32, 64):
        values = array.array("f" if bits == 32 else "d")
        values.frombytes(samples)
        if sys.byteorder != "little":
            values.byteswap()
    elif tag == 1 and bits in (16, 24, 32):
        scale = float(1 << (bits - 1))
        if bits == 24:
            values = [int.from_bytes(samples[i:i + 3], "little", signed=True) / scale
                      for i in range(0, len(samples), 3)]
        else:
            ints = array.array("h" if bits == 16 else "i")
            ints.frombytes(samples)
            if sys.byteorder != "little":
                ints.byteswap()
            values = [v / scale for v in ints]
    else:
        raise BadRecording(f"{path}: unsupported sample format (tag {tag}, {bits} bits)")

    return rate, [values[c::channels] for c in range(channels)]


# ---------------------------------------------------------------- measurements

def peak(x, start, end):
    return max((abs(v) for v in x[start:end]), default=0.0)


def rms(x, start, end):
    n = end - start
    return math.sqrt(sum(v * v for v in x[start:end]) / n) if n > 0 else 0.0


def zero_crossing_frequency(x, start, end, rate):
    """Frequency from the rising zero crossings, each placed between its two frames."""
    first = last = None
    count = 0
    for i in range(max(start, 1), end):
        a, b = x[i - 1], x[i]
        if a < 0.0 <= b:
            t = (i - 1) + (-a / (b - a))
            if first is None:
                first = t
            last = t
            count += 1
    if count < 2 or last <= first:
        return 0.0
    return (count - 1) * rate / (last - first)


def energy_share(x, start, end, frequency, rate):
    """Share of the window's energy in a sinusoid at the given frequency (Goertzel)."""
    n = end - start
    if n <= 0 or frequency <= 0.0:
        return 0.0
    w = 2.0 * math.pi * frequency / rate
    coeff = 2.0 * math.cos(w)
    s1 = s2 = 0.0
    for v in x[start:end]:
        s1, s2 = v + coeff * s1 - s2, s1
    power = s1 * s1 + s2 * s2 - coeff * s1 * s2
    amplitude = 2.0 * math.sqrt(max(power, 0.0)) / n
    total = sum(v * v for v in x[start:end]) / n
    return (amplitude * amplitude / 2.0) / total if total > 0.0 else 0.0


def held_stretches(reference, rate):
    """(first, end) frames of each stretch in which the reference tone sounds."""
    bridge = int(0.005 * rate)  # a sine may touch zero inside a note
    stretches = []
    for i, v in enumerate(reference):
        if v != 0.0:
            if stretches and i - stretches[-1][1] <= bridge:
                stretches[-1][1] = i + 1
            else:
                stretches.append([i, i + 1])
    return [tuple(s) for s in stretches]


# ---------------------------------------------------------------- analysis

def analyse(path):
    rate, channels = read_wav(path)
    if len(channels) != 3:
        raise BadRecording(f"expected 3 channels (left, right, reference), found {len(channels)}")
    outputs, reference = channels[:2], channels[2]
    length = len(reference)
    seconds = lambda frames: frames / rate

    print(f"recording: {seconds(length):.3f} s at {rate} Hz")

    stretches = held_stretches(reference, rate)
    if len(stretches) != len(PHRASE):
        raise BadRecording(f"the reference marks {len(stretches)} held notes, the phrase has "
                           f"{len(PHRASE)}: the MIDI phrase did not reach the recording whole")
    for (first, end), (note, _, held) in zip(stretches, PHRASE):
        if abs(seconds(end - first) - held) > HELD_TOLERANCE_SECONDS:
            raise BadRecording(f"note {note} is held {seconds(end - first):.3f} s in the reference, "
                               f"expected {held:.3f} s")
        print(f"note {note}: on at {seconds(first):.3f} s, off at {seconds(end):.3f} s")

    failures = []

    def check(ok, message):
        print(("ok:   " if ok else "FAIL: ") + message)
        if not ok:
            failures.append(message)

    def window_length_ok(name, start, end):
        if seconds(end - start) < MIN_WINDOW_SECONDS:
            raise BadRecording(f"the window {name} is only {seconds(end - start):.3f} s long")

    silence = 10.0 ** (SILENCE_DBFS / 20.0)
    sound = 10.0 ** (SOUND_DBFS / 20.0)

    for c, x in enumerate(outputs):
        side = ("left", "right")[c]

        end = stretches[0][0] - SILENT_BEFORE_ONSET_FRAMES
        window_length_ok("before the first note", 0, end)
        p = peak(x, 0, end)
        check(p < silence, f"{side}: silent before the first note "
                           f"(peak {dbfs(p):.1f} dBFS over {seconds(end):.3f} s)")

        for k, ((first, off), (note, _, _)) in enumerate(zip(stretches, PHRASE)):
            expected = note_frequency(note)
            start = first + int(SOUND_SKIP_AFTER_ONSET_SECONDS * rate)
            end = off - int(SOUND_SKIP_BEFORE_OFFSET_SECONDS * rate)
            window_length_ok(f"of note {note}", start, end)
            level = rms(x, start, end)
            if level < sound:
                check(False, f"{side}: no sound while note {note} is held "
                             f"(RMS {dbfs(level):.1f} dBFS, needs {SOUND_DBFS:.0f} dBFS)")
            else:
                # Piece by piece, most of the energy must lie at the note's pitch.
                piece = int(PITCH_PIECE_SECONDS * rate)
                shares = [energy_share(x, p, p + piece, expected, rate)
                          for p in range(start, end - piece + 1, piece)]
                measured = zero_crossing_frequency(x, start, end, rate)
                check(min(shares) >= MIN_PITCH_ENERGY_SHARE,
                      f"{side}: note {note} at its pitch {expected:.2f} Hz "
                      f"(RMS {dbfs(level):.1f} dBFS; the least share of energy at that pitch in a "
                      f"{PITCH_PIECE_SECONDS:.1f} s piece is {min(shares) * 100.0:.0f}%, needs "
                      f"{MIN_PITCH_ENERGY_SHARE * 100.0:.0f}%; zero crossings give {measured:.2f} Hz)")

            start = off + int((RELEASE_SECONDS + TAIL_AFTER_RELEASE_SECONDS) * rate)
            end = stretches[k + 1][0] - SILENT_BEFORE_ONSET_FRAMES if k + 1 < len(stretches) else length
            window_length_ok(f"after the release of note {note}", start, end)
            p = peak(x, start, end)
            check(p < silence, f"{side}: silent after the release of note {note} "
                               f"(peak {dbfs(p):.1f} dBFS from {seconds(start):.3f} s to {seconds(end):.3f} s)")

        p = peak(x, 0, length)
        check(p <= 1.0, f"{side}: no sample above 0 dBFS (peak {dbfs(p):.1f} dBFS)")

    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("every check passed")
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "fixture":
        write_fixture(argv[2])
        return 0
    if len(argv) == 3 and argv[1] == "phrase":
        print(phrase_arguments(int(argv[2])))
        return 0
    if len(argv) == 3 and argv[1] == "analyse":
        try:
            return analyse(argv[2])
        except (BadRecording, OSError) as error:
            print(f"FAIL: unusable recording: {error}")
            return 2
    print("\n".join(__doc__.strip().splitlines()[2:5]), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
