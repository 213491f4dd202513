#pragma once

#include <cmath>

#include <juce_dsp/juce_dsp.h>

#include "AudioEffect.h"
#include "ModulatedRuns.h"
#include "ModulationParameter.h"

namespace Ondara
{

/** Drive with an envelope-following offset.

    Each sample is amplified by a modulated gain, lifted by the driven signal's peak
    envelope scaled by the offset (which makes the saturation asymmetric), saturated
    with x / (1 + |x|), blended with the dry input by mix, and high-passed at 20 Hz to
    remove the constant part that the offset adds.
*/
template <typename SampleType>
class Drive : private AudioEffect<SampleType>
{
public:
    void setup (double sampleRate, int blockSize, int numChannels, int numModSources) override
    {
        gain.setup (sampleRate, numChannels, 0, SampleType (0.05), numModSources, 1);
        gain.minValue = std::pow (SampleType (10), SampleType (-1.75));
        gain.maxValue = std::pow (SampleType (10), SampleType (1.75));

        offset.setup (sampleRate, numChannels, 0, SampleType (0.05), numModSources, 1);
        offset.minValue = 0;
        offset.maxValue = 1;

        mix.setup (sampleRate, numChannels, 1, SampleType (0.05), numModSources, 1);
        mix.minValue = 0;
        mix.maxValue = 1;

        const auto spec = this->makeProcessSpec (sampleRate, blockSize, numChannels);

        runs.prepare (blockSize);

        envelopeFollower.prepare (spec);
        envelopeFollower.setAttackTime (5);
        envelopeFollower.setReleaseTime (200);

        highPass.prepare (spec);
        highPass.setCutoffFrequency (20);
        highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    }

    void processAudio (AudioBufferInfo<SampleType>& buffer) override
    {
        for (int channel = 0; channel < (int) buffer.channels.size(); ++channel)
        {
            auto* samples = buffer.channels[(size_t) channel];

            runs.forEachRun ({ &gain, &offset, &mix }, channel, buffer,
                             [&] (int start, int length, const SampleType* gains, const SampleType* offsets, const SampleType* mixes)
            {
                for (int k = 0; k < length; ++k)
                {
                    auto& sample = samples[start + k];
                    const auto x = sample;
                    const auto driven = gains[k] * x;
                    const auto envelope = envelopeFollower.processSample (channel, std::abs (driven) * offsets[k]);
                    const auto e = (double) (driven + envelope);
                    const auto a = (double) mixes[k];
                    const auto y = (SampleType) ((e / (1.0 + std::abs (e))) * a + (1.0 - a) * (double) x);

                    sample = highPass.processSample (channel, y);
                }
            });
        }
    }

    ModulationParameter<SampleType> gain;     // linear, 10^-1.75 .. 10^1.75 (+-35 dB)
    ModulationParameter<SampleType> mix;      // wet share, 0 .. 1
    ModulationParameter<SampleType> offset;   // share of the envelope added before saturation, 0 .. 1

private:
    juce::dsp::BallisticsFilter<SampleType> envelopeFollower;
    juce::dsp::StateVariableTPTFilter<SampleType> highPass;
    ModulatedRuns<SampleType, 3> runs;   // gain, offset and mix, a run at a time
};

} // namespace Ondara
