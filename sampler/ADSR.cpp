/*
 * Computes the per-sample level steps and makes the stage changes that notes and new settings
 * cause. Both setters funnel into recalculateRates, which may also move a running envelope on to
 * another stage, while noteOn and noteOff pick the stage from which the per-sample code carries
 * on.
 */
#include "sampler/ADSR.h"

void ADSR::setParameters (const Parameters& newParameters)
{
    if (newParameters.attack == parameters.attack
        && newParameters.decay == parameters.decay
        && newParameters.sustain == parameters.sustain
        && newParameters.release == parameters.release)
        return;

    parameters = newParameters;
    recalculateRates();
}

void ADSR::setSampleRate (double newSampleRate)
{
    if (newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;
    recalculateRates();
}

void ADSR::recalculateRates()
{
    const auto perSample = [this] (float seconds) { return (double) seconds * sampleRate; };

    attackRate  = parameters.attack  > 0.0f ? (float) (1.0 / perSample (parameters.attack)) : -1.0f;
    decayRate   = parameters.decay   > 0.0f ? (float) ((double) (1.0f - parameters.sustain) / perSample (parameters.decay)) : -1.0f;
    // Uses the level at which the release began, not the present one, so a new release time sets
    // the slope of the whole fall.
    releaseRate = parameters.release > 0.0f ? (float) ((double) releaseStartLevel / perSample (parameters.release)) : -1.0f;

    // The new rates may no longer fit the stage the envelope is in.
    if (state == attack && attackRate <= 0.0f)
    {
        state = decayRate > 0.0f ? decay : sustain;
    }
    else if (state == decay && (decayRate <= 0.0f || parameters.sustain >= envelopeValue))
    {
        state = sustain;
    }
    else if (state == release && releaseRate <= 0.0f)
    {
        envelopeValue = 0.0f;
        state = idle;
    }
}

void ADSR::noteOn()
{
    if (attackRate > 0.0f)
    {
        // The level is not reset, so a retrigger at 0.4 with a 0.1 s attack reaches 1 after about
        // 0.06 s.
        state = attack;
    }
    else if (decayRate > 0.0f)
    {
        envelopeValue = 1.0f;
        state = decay;
    }
    else
    {
        envelopeValue = parameters.sustain;
        state = sustain;
    }
}

void ADSR::noteOff()
{
    if (state == idle)
        return;

    if (parameters.release > 0.0f)
    {
        // Kept because recalculateRates needs it if the settings change during the release.
        // Another noteOff while releasing starts a full-length release from the lower level.
        releaseStartLevel = envelopeValue;
        releaseRate = (float) ((double) envelopeValue / ((double) parameters.release * sampleRate));
        state = release;
    }
    else
    {
        envelopeValue = 0.0f;
        state = idle;
    }
}

void ADSR::reset() noexcept
{
    state = idle;
    envelopeValue = 0.0f;
    releaseStartLevel = 0.0f;
}
