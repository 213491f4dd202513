#pragma once

#include "contentpack/Synthesis.h"

/** The four drum kits. Every kit makes the same set of pieces, each in its
    own style; a few kits add pieces of their own. */
namespace ContentPack::DrumSounds
{
enum class Piece
{
    kick, kickAlt, snare, snareAlt, sideStick, clap,
    tomLow, tomMid, tomHigh,
    closedHat, pedalHat, openHat,
    crash, crashAlt, ride, rideBell,
    tambourine, cowbell,
    // pieces of single kits
    sticks, china,                                   // Marshal
    congaMute, congaHigh, congaLow, maracas, claves, // Voltage
    shaker,                                          // Uppercut
    coin, laser, jump, powerUp                       // Micron
};

enum class Style
{
    marshal,   // an acoustic kit: wooden shells, calf-like heads, bronze cymbals
    micron,    // an 8-bit chip kit: stepped volumes, pulse waves, shift-register noise
    uppercut,  // a punchy, dusty hip-hop kit: saturated and slightly lo-fi
    voltage    // an analogue drum machine: sine drums and square-wave metal
};

/** One or two channels of one sound. */
using Sound = std::vector<Synthesis::Signal>;

double sampleRateFor (Style style);

/** `layer` counts velocity layers from soft (0) upwards; `variant` picks one
    of the round-robin takes. Both only matter to pieces that have them. */
Sound makePiece (Style style, Piece piece, int layer = 0, int variant = 0);
}
