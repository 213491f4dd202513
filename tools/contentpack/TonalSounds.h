#pragma once

#include "contentpack/Synthesis.h"

/** The pitched instruments: a soft keyboard, bells and buzz tones, each
    synthesised at a given MIDI note from sums of partials. */
namespace ContentPack::TonalSounds
{
constexpr double sampleRate = 44100.0;

/** A tone with a steady, loopable tail. Frames from `loopStart` on repeat
    with a period of (loopEnd - loopFade - loopStart) frames, so a forward
    loop that jumps back by that distance is seamless; a ping-pong loop needs
    only the steady level. */
struct LoopedTone
{
    Synthesis::Signal signal;
    int loopStart = 0;
    int loopEnd = 0;
    int loopFade = 0;
};

/** A loop length in frames within [minSeconds, maxSeconds] that holds very
    nearly a whole number of periods of `frequency`. */
int loopLengthFor (double frequency, double rate, double minSeconds, double maxSeconds);

/** The soft keyboard: bright, beating attack settling into a mellow,
    steady sustain from 0.9 s on. */
LoopedTone softKeysTone (int midiNote, bool hard);

/** Buzz tones: the soft "hum" is a warm, slightly fluttering hum looped
    back and forth; the hard "buzz" is a narrow-pulse buzz with two
    formants, strictly periodic, whose loop fade is `autoLoopFade`. */
LoopedTone buzzTone (int midiNote, bool hard);
/** The loop fade a sampler derives from a fade of -1: 50 ms of the file. */
int autoLoopFade (double rate);

/** A small bright bell, struck softly or hard; rings out in 1-3 seconds. */
Synthesis::Signal bellTone (int midiNote, bool hard);
/** The clapper's tick, a layer on top of the bell tone. */
Synthesis::Signal bellStrike (int variant);
}
