#pragma once

#include <array>

/** The modulation sources that a slot's source parameter (`cutoffMS1` and the
    others) chooses, by the index the parameter holds. The processor resolves
    an index to a source object, the editor's source handles carry one, and
    the parameter layout offers the names as the parameters' choices.

    The indices are stored in host projects and presets: they never change.
*/
namespace ModulationSources
{
    enum Index
    {
        none,           // "Off": the slot reads nothing
        envelopeA,      // a voice's first envelope
        envelopeB,      // a voice's second envelope
        lfoA,
        lfoB,
        touch,          // a voice's pressure
        mod,            // a voice's timbre
        key,            // a voice's note number
        velocity,       // a voice's strike velocity
        count
    };

    /** The choice texts of the source parameters, in index order. */
    inline constexpr std::array<const char*, count> names {
        "Off", "Envelope A", "Envelope B", "LFO A", "LFO B", "Touch", "Mod", "Key", "Velocity"
    };

    /** Modulator m's envelope and LFO (m = 0 for A, 1 for B). */
    constexpr int envelope (int m) noexcept   { return envelopeA + m; }
    constexpr int lfo (int m) noexcept        { return lfoA + m; }
}
