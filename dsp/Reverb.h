#pragma once

#include <juce_dsp/juce_dsp.h>

#include "AudioEffect.h"
#include "ModulationParameter.h"

namespace Ondara
{

/** The framework reverb, run fully wet one sample at a time with its settings
    modulatable per sample, blended with the dry signal by a per-channel mix.

    The framework processes stereo for a two-channel setup and mono for one channel;
    with any other channel count the wet signal is a copy of the input.
*/
template <typename SampleType>
class Reverb : private AudioEffect<SampleType>
{
public:
    void setup (double sampleRate, int blockSize, int numChannels, int numModSources) override
    {
        reverbParameters.wetLevel = 1;
        reverbParameters.dryLevel = 0;

        roomSize.setup (sampleRate, numChannels, SampleType (0.5), SampleType (0.05), numModSources, 1);
        damping.setup (sampleRate, numChannels, SampleType (0.5), SampleType (0.05), numModSources, 1);
        width.setup (sampleRate, numChannels, 1, SampleType (0.05), numModSources, 1);
        freezeMode.setup (sampleRate, numChannels, 0, SampleType (0.05), numModSources, 1);
        mix.setup (sampleRate, numChannels, 0, SampleType (0.05), numModSources, 1);

        for (auto* parameter : { &roomSize, &damping, &width, &freezeMode, &mix })
        {
            parameter->minValue = 0;
            parameter->maxValue = 1;
        }

        if (frameBuffer.getNumChannels() != numChannels || frameBuffer.getNumSamples() != 1)
            frameBuffer.setSize (numChannels, 1);

        // Handing the fully wet settings over before the framework resets its gain
        // smoothing means no dry signal leaks into the wet path after a new setup.
        reverbProcessor.setParameters (reverbParameters);
        reverbProcessor.prepare (this->makeProcessSpec (sampleRate, blockSize, numChannels));
    }

    void processAudio (AudioBufferInfo<SampleType>& buffer) override
    {
        const auto numChannels = (int) buffer.channels.size();
        const auto frameChannels = frameBuffer.getNumChannels();
        const bool framework = (frameChannels == 1 || frameChannels == 2);
        auto* const* frameData = frameBuffer.getArrayOfWritePointers();

        juce::dsp::AudioBlock<SampleType> frame (frameBuffer);
        juce::dsp::ProcessContextReplacing<SampleType> context (frame);

        for (int i = 0; i < buffer.numSamples; ++i)
        {
            reverbParameters.roomSize = roomSize.getNextModulatedParameterValue (0, buffer.sourceIndex + i);
            reverbParameters.damping = damping.getNextModulatedParameterValue (0, buffer.sourceIndex + i);
            reverbParameters.width = width.getNextModulatedParameterValue (0, buffer.sourceIndex + i);
            reverbParameters.freezeMode = freezeMode.getNextModulatedParameterValue (0, buffer.sourceIndex + i);
            reverbProcessor.setParameters (reverbParameters);

            for (int c = 0; c < numChannels; ++c)
                frameData[c][0] = buffer.channels[(size_t) c][i];

            if (framework)
                reverbProcessor.process (context);

            for (int c = 0; c < numChannels; ++c)
            {
                auto& sample = buffer.channels[(size_t) c][i];
                const auto t = (double) mix.getNextModulatedParameterValue (c, buffer.sourceIndex + i);
                const auto wet = (double) frameData[c][0];
                sample = (SampleType) ((1.0 - t) * (double) sample + t * wet);
            }
        }
    }

    ModulationParameter<SampleType> roomSize;
    ModulationParameter<SampleType> damping;
    ModulationParameter<SampleType> width;
    ModulationParameter<SampleType> freezeMode;
    ModulationParameter<SampleType> mix;   // wet share, per channel

private:
    juce::dsp::Reverb reverbProcessor;
    juce::Reverb::Parameters reverbParameters;
    juce::AudioBuffer<SampleType> frameBuffer;
};

} // namespace Ondara
