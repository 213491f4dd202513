#pragma once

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

        spec = { sampleRate, (juce::uint32) juce::jmax (0, blockSize), (juce::uint32) juce::jmax (0, numChannels) };
        filter.prepare (spec);
        filter.reset();
    }

    void processAudio (AudioBufferInfo<SampleType>& buffer) override
    {
        const auto cutoffCap = (SampleType) (spec.sampleRate * 0.5 - 1.0);
        const auto numChannels = (int) buffer.channels.size();

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = buffer.channels[(size_t) channel];

            for (int i = 0; i < buffer.numSamples; ++i)
            {
                // Setting a value recomputes the coefficients (a tangent each time), so
                // a value the filter already holds is not set again.
                const auto q = resonance.getNextModulatedParameterValue (channel, i);
                const auto newResonance = (SampleType) ((double) q / 100.0 * 9.9 + 0.1);
                if (newResonance != filter.getResonance())
                    filter.setResonance (newResonance);

                const auto f = cutoff.getNextModulatedParameterValue (channel, i);
                const auto newCutoff = juce::jmin (f, cutoffCap);
                if (newCutoff != filter.getCutoffFrequency())
                    filter.setCutoffFrequency (newCutoff);

                const auto filtered = filter.processSample (channel, samples[i]);

                if (enabled != 0)
                    samples[i] = filtered;
            }
        }
    }

    ModulationParameter<SampleType> cutoff;      // hertz, 10..22000, skew 0.5
    ModulationParameter<SampleType> resonance;   // percent, 0..100
    juce::dsp::StateVariableTPTFilter<SampleType> filter;
    juce::dsp::ProcessSpec spec { 44100.0, 0, 0 };
    int enabled = 0;
};

} // namespace Ondara
