#pragma once

#include <algorithm>

/** A linear attack-decay-sustain-release envelope, advanced one sample at a time.

    Each sampler voice owns two: the first shapes the voice's amplitude, both are
    modulation sources. The rates are per-sample level steps, so they are
    recomputed whenever the times, the sustain level or the sample rate change.
*/
class ADSR
{
public:
    struct Parameters
    {
        float attack  = 0.1f;   // seconds
        float decay   = 0.1f;   // seconds
        float sustain = 1.0f;   // level, 0..1
        float release = 0.1f;   // seconds
    };

    enum State
    {
        idle    = 0,
        attack  = 1,
        decay   = 2,
        sustain = 3,
        release = 4
    };

    ADSR() = default;

    /** Takes the new settings and recomputes the rates. A set equal to the one
        in use (plain float comparison) is ignored. */
    void setParameters (const Parameters& newParameters);

    /** Sets the rate the envelope runs at. A different rate recomputes the
        per-sample rates so that every time keeps its length in seconds. */
    void setSampleRate (double newSampleRate);

    /** Starts the envelope from its present level. */
    void noteOn();

    /** Starts the release from the present level; does nothing while idle. */
    void noteOff();

    /** Stops at once: idle at level 0, so that the next note starts from silence.
        The settings and rates stay. */
    void reset() noexcept;

    /** Advances one sample and returns the level. */
    float getNextSample();

    /** Advances numSamples and writes each level: the same values as that many
        getNextSample() calls, a stage at a time. */
    void fill (float* destination, int numSamples);

    const Parameters& getParameters() const noexcept   { return parameters; }

    // The present stage (a State) is read by the voice, which ends a note once
    // its amplitude envelope is idle. The rates are level steps per sample;
    // a rate of -1 marks a stage of zero length.
    int state = idle;
    Parameters parameters;
    double sampleRate = 44100.0;
    float envelopeValue = 0.0f;
    float attackRate  = (float) (1.0 / (0.1f * 44100.0));
    float decayRate   = 0.0f;
    float releaseRate = 0.0f;
    float releaseStartLevel = 0.0f;

private:
    void recalculateRates();
};

//==============================================================================
inline float ADSR::getNextSample()
{
    switch (state)
    {
        case idle:
            return 0.0f;

        case attack:
            envelopeValue += attackRate;

            if (envelopeValue >= 1.0f)
            {
                envelopeValue = 1.0f;
                state = decayRate > 0.0f ? decay : sustain;
            }
            break;

        case decay:
            envelopeValue -= decayRate;

            if (envelopeValue <= parameters.sustain)
            {
                envelopeValue = parameters.sustain;
                state = sustain;
            }
            break;

        case sustain:
            envelopeValue = parameters.sustain;
            break;

        case release:
            envelopeValue -= releaseRate;

            if (envelopeValue <= 0.0f)
            {
                envelopeValue = 0.0f;
                state = idle;
            }
            break;

        default:
            break;
    }

    return envelopeValue;
}

inline void ADSR::fill (float* destination, int numSamples)
{
    int i = 0;

    while (i < numSamples)
    {
        switch (state)
        {
            case idle:
                std::fill (destination + i, destination + numSamples, 0.0f);
                return;

            case sustain:
                envelopeValue = parameters.sustain;
                std::fill (destination + i, destination + numSamples, envelopeValue);
                return;

            case attack:
                while (i < numSamples && state == attack)
                    destination[i++] = getNextSample();
                break;

            case decay:
                while (i < numSamples && state == decay)
                    destination[i++] = getNextSample();
                break;

            case release:
                while (i < numSamples && state == release)
                    destination[i++] = getNextSample();
                break;

            default:
                std::fill (destination + i, destination + numSamples, envelopeValue);
                return;
        }
    }
}
