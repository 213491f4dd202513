#pragma once

#include <limits>

#include <juce_dsp/juce_dsp.h>

#include "AudioEffect.h"
#include "ModulationParameter.h"

namespace Ondara
{

/** A state-variable filter with a modulated cutoff (hertz) and resonance (percent).

    Both settings are read per sample and channel, so the filter's coefficients follow
    modulation at audio rate. The resonance 0..100 % maps onto the framework filter's
    0.1..10, and the cutoff is kept just below the Nyquist frequency.

    After setup() the owner chooses the filter type (filter.setType) and sets enabled:
    while enabled is 0 the samples pass unchanged, but the filter state keeps running,
    so switching it on later continues without a reset.
*/
template <typename SampleType>
class StateVariableFilter : public AudioEffect<SampleType>
{
public:
    void setup (double sampleRate, int blockSize, int numChannels, int numModSources) override
    {
        cutoff.setup (sampleRate, numChannels, 500, SampleType (0.01), numModSources, SampleType (0.5));
        cutoff.minValue = 10;
        cutoff.maxValue = 22000;

        resonance.setup (sampleRate, numChannels, 1, SampleType (0.01), numModSources, 1);
        resonance.minValue = 0;
        resonance.maxValue = 100;

        spec = this->makeProcessSpec (sampleRate, blockSize, numChannels);
        filter.prepare (spec);
        filter.reset();
    }

    void processAudio (AudioBufferInfo<SampleType>& buffer) override
    {
        const auto cutoffCap = (SampleType) (spec.sampleRate * 0.5 - 1.0);
        const auto numChannels = (int) buffer.channels.size();
        auto* const* channels = buffer.channels.data();

        // A voice hands over one frame at a time: no sample loop for that case.
        if (buffer.numSamples == 1)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                processOneSample (channel, 0, *channels[channel], cutoffCap);

            return;
        }

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = channels[channel];

            for (int i = 0; i < buffer.numSamples; ++i)
                processOneSample (channel, i, samples[i], cutoffCap);
        }
    }

    ModulationParameter<SampleType> cutoff;      // hertz, 10..22000, skew 0.5
    ModulationParameter<SampleType> resonance;   // percent, 0..100
    juce::dsp::StateVariableTPTFilter<SampleType> filter;
    juce::dsp::ProcessSpec spec { 44100.0, 0, 0 };
    int enabled = 0;

private:
    /** Reads both settings for one sample of one channel, retunes the filter where
        they moved, and runs the filter on the sample. */
    void processOneSample (int channel, int index, SampleType& sample, SampleType cutoffCap)
    {
        // Setting a value recomputes the coefficients (a tangent each time), so
        // a value the filter already holds is not set again.
        const auto q = resonance.getNextModulatedParameterValue (channel, index);
        const auto newResonance = frameworkResonance (q);
        if (newResonance != filter.getResonance())
            filter.setResonance (newResonance);

        const auto f = cutoff.getNextModulatedParameterValue (channel, index);
        const auto newCutoff = juce::jmin (f, cutoffCap);
        if (newCutoff != filter.getCutoffFrequency())
            filter.setCutoffFrequency (newCutoff);

        const auto filtered = filter.processSample (channel, sample);

        if (enabled != 0)
            sample = filtered;
    }

    /** Maps 0..100 % onto the framework's resonance 0.1..10. The resonance mostly
        stands still, so the last mapping is kept and reused for the same percentage. */
    SampleType frameworkResonance (SampleType percent) noexcept
    {
        // A NaN never equals itself, so it is mapped afresh every time, like any new value.
        if (percent != mappedPercent)
        {
            mappedPercent = percent;
            mappedResonance = (SampleType) ((double) percent / 100.0 * 9.9 + 0.1);
        }

        return mappedResonance;
    }

    SampleType mappedPercent = std::numeric_limits<SampleType>::quiet_NaN();
    SampleType mappedResonance = 0;
};

} // namespace Ondara
