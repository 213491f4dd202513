#pragma once

#include <cmath>

#include "SmoothedValue.h"

namespace Ondara
{

/** A phase-driven oscillator.

    The phase state is kept apart from the waveform function: an oscillator can run
    from its own phase, from a phase variable that the caller owns, or be looked up
    without advancing anything but its phase offset.
*/
template <typename SampleType>
class Oscillator
{
public:
    virtual void setup (const double& sampleRate) = 0;
    virtual void setFrequency (const SampleType& frequency) = 0;
    virtual SampleType getNextSample() = 0;
    virtual SampleType getNextSample (SampleType& phase) = 0;
    virtual SampleType getNextSample (SampleType& phase, const SampleType& increment, const bool& advance) = 0;
    virtual void incrementPhase (SampleType& phase, const SampleType& increment) = 0;
    virtual ~Oscillator() = default;
};

/** An oscillator with five fixed waveforms, phase in cycles:

    0 sine, 1 triangle, 2 square, 3 saw starting at 0, 4 ramp starting at -1; any other
    waveform is silent. The owner sets waveform; setup() leaves it alone.
*/
template <typename SampleType>
class BasicOscillator : public Oscillator<SampleType>
{
public:
    enum Waveform
    {
        sine = 0,
        triangle = 1,
        square = 2,
        saw = 3,
        ramp = 4
    };

    void setup (const double& newSampleRate) override
    {
        sampleRate = newSampleRate;
        phase = 0;
        increment = SampleType (0.1);

        phaseOffset.current = 0;
        phaseOffset.target = 0;
        phaseOffset.step = 0;
        phaseOffset.rampSeconds = SampleType (0.1);
        phaseOffset.countdown = 0;
        phaseOffset.sampleRate = newSampleRate;
    }

    void setFrequency (const SampleType& frequency) override
    {
        increment = (SampleType) ((double) frequency / sampleRate);
    }

    SampleType getNextSample() override
    {
        return getNextSample (phase, increment, true);
    }

    SampleType getNextSample (SampleType& phaseToUse) override
    {
        return getNextSample (phaseToUse, increment, true);
    }

    /** The waveform value at phaseToUse plus the phase offset; advances phaseToUse by
        phaseIncrement when advance is true. The phase offset advances on every call. */
    SampleType getNextSample (SampleType& phaseToUse, const SampleType& phaseIncrement, const bool& advance) override
    {
        const auto offset = phaseOffset.getNextValue();
        const auto value = lookUp (std::fmod (phaseToUse + offset, SampleType (1)));

        if (advance)
            this->incrementPhase (phaseToUse, phaseIncrement);

        return value;
    }

    /** Adds the increment and wraps the phase into [0, 1) from above.

        The wrap takes the same constant time for any phase, so a huge increment
        cannot stall the audio thread; for every phase that a step-by-step subtraction
        of 1 could bring down, the result is exactly the same. A phase that is no longer
        finite (an infinite or NaN increment) restarts at 0, because no wrap could bring
        it back. Phases below 0 are left as they are.
    */
    void incrementPhase (SampleType& phaseToAdvance, const SampleType& phaseIncrement) override
    {
        phaseToAdvance += phaseIncrement;

        // Exact in floating point: the fractional part of a float is itself a float.
        if (phaseToAdvance >= 1)
            phaseToAdvance -= std::floor (phaseToAdvance);

        if (! std::isfinite (phaseToAdvance))
            phaseToAdvance = 0;
    }

    int waveform = sine;
    SampleType phase = 0;            // cycles, expected in [0, 1)
    SampleType increment = 0;        // cycles per sample
    SmoothedValue<SampleType> phaseOffset;
    double sampleRate = 1.0;

private:
    SampleType lookUp (SampleType p) const noexcept
    {
        switch ((unsigned int) waveform)
        {
            case sine:
                return (SampleType) std::sin (2.0 * (double) (p * SampleType (3.1415927)));

            case triangle:
                if (p < SampleType (0.25))
                    return 4 * p;
                if (p < SampleType (0.75))
                    return (SampleType) (2.0 - 4.0 * (double) p);
                return 4 * p - 4;

            case square:
                return p < SampleType (0.5) ? SampleType (1) : SampleType (-1);

            case saw:
                return p < SampleType (0.5) ? 2 * p : (SampleType) (2.0 * (double) p - 2.0);

            case ramp:
                return (SampleType) (2.0 * (double) p - 1.0);

            default:
                return 0;
        }
    }
};

} // namespace Ondara
