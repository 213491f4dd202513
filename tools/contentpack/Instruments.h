#pragma once

#include "contentpack/PackWriter.h"

/** The nine instruments: which sounds each one has, how they are mapped to
    keys and velocities, and how they play (loops, sequences, envelopes). */
namespace ContentPack::Instruments
{
struct Instrument
{
    const char* name;
    /** Writes the instrument's audio files and its description. */
    void (*write) (PackWriter& pack);
};

/** In the order of the plug-in's instrument list. */
const std::vector<Instrument>& all();
}
