#pragma once

#include "contentpack/Synthesis.h"

/** The typewriter and the computer keyboard: struck mechanisms built from
    short noise bursts (the impacts) and damped resonances (the parts that
    ring: platen, type bars, key caps, the case). Each variant number gives
    its own seed and small changes of tuning and timing. */
namespace ContentPack::MechanicalSounds
{
constexpr double sampleRate = 44100.0;

// Typewriter
Synthesis::Signal typewriterStrike (int variant, bool hard);
Synthesis::Signal typewriterSpaceBar (int variant);
Synthesis::Signal typewriterKeyRelease (int variant);
/** Lever, line feed, the carriage sliding back and its stop; starts after
    `lead` seconds of silence so that it can follow a bell in one layer. */
Synthesis::Signal typewriterCarriageReturn (double lead);
Synthesis::Signal typewriterBell();
Synthesis::Signal typewriterLineFeed();
Synthesis::Signal typewriterShift();

// Computer keyboard (mechanical switches)
/** layer 0 soft, 1 medium, 2 hard */
Synthesis::Signal keyboardPress (int variant, int layer);
Synthesis::Signal keyboardRelease (int variant);
Synthesis::Signal keyboardSpaceBar (int variant);
Synthesis::Signal keyboardEnter (int variant);
Synthesis::Signal keyboardBackspace();
}
