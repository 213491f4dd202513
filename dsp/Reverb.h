#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "AudioEffect.h"
#include "ModulationParameter.h"

namespace Ondara
{

/** The framework reverb, run fully wet with its settings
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

        for (auto* values : { &roomSizeValues, &dampingValues, &widthValues, &freezeValues })
            values->assign ((size_t) juce::jmax (1, blockSize), SampleType (0));

        mixValues.assign ((size_t) juce::jmax (0, numChannels) * (size_t) juce::jmax (1, blockSize), SampleType (0));

        wetBuffer.setSize (juce::jmax (0, numChannels), juce::jmax (1, blockSize));

        if (frameBuffer.getNumChannels() != numChannels || frameBuffer.getNumSamples() != 1)
            frameBuffer.setSize (numChannels, 1);

        // Handing the fully wet settings over before the framework resets its gain
        // smoothing means no dry signal leaks into the wet path after a new setup.
        reverbProcessor.setParameters (reverbParameters);
        lastSetParameters = reverbParameters;
        reverbProcessor.prepare (this->makeProcessSpec (sampleRate, blockSize, numChannels));
    }

    void processAudio (AudioBufferInfo<SampleType>& buffer) override
    {
        const auto numChannels = (int) buffer.channels.size();

        if (numChannels != wetBuffer.getNumChannels())
            return processFrames (buffer);

        const auto wetChannels = wetBuffer.getNumChannels();
        const bool framework = (wetChannels == 1 || wetChannels == 2);
        auto* const* wetData = wetBuffer.getArrayOfWritePointers();
        const auto chunk = (int) roomSizeValues.size();

        if (chunk == 0 || wetBuffer.getNumSamples() < chunk || numChannels > wetChannels
            || mixValues.size() < (size_t) numChannels * (size_t) chunk)
            return;   // not set up for this many channels

        for (int start = 0; start < buffer.numSamples; start += chunk)
        {
            // A run's setting values first (one reading per sample, as before).
            const auto length = juce::jmin (chunk, buffer.numSamples - start);
            const auto sourceIndex = buffer.sourceIndex + start;

            fillRunValues (sourceIndex, length, numChannels, chunk);

            for (int c = 0; c < numChannels; ++c)
                std::copy (buffer.channels[(size_t) c] + start, buffer.channels[(size_t) c] + start + length, wetData[c]);

            // The framework reverb runs over each stretch of frames with the same
            // settings at once: it works frame by frame inside, so a stretch gives
            // what as many one-frame calls give.
            for (int k = 0; k < length;)
            {
                applySettingsAt (k);

                int end = k + 1;

                while (end < length && roomSizeValues[(size_t) end] == reverbParameters.roomSize
                       && dampingValues[(size_t) end] == reverbParameters.damping
                       && widthValues[(size_t) end] == reverbParameters.width
                       && freezeValues[(size_t) end] == reverbParameters.freezeMode)
                    ++end;

                if (framework)
                {
                    auto stretch = juce::dsp::AudioBlock<SampleType> (wetBuffer).getSubBlock ((size_t) k, (size_t) (end - k));
                    reverbProcessor.process (juce::dsp::ProcessContextReplacing<SampleType> (stretch));
                }

                k = end;
            }

            for (int c = 0; c < numChannels; ++c)
            {
                auto* samples = buffer.channels[(size_t) c] + start;
                const auto* wet = wetData[c];
                const auto* mixes = mixValues.data() + (size_t) c * (size_t) chunk;

                for (int k = 0; k < length; ++k)
                {
                    const auto t = (double) mixes[k];
                    samples[k] = (SampleType) ((1.0 - t) * (double) samples[k] + t * (double) wet[k]);
                }
            }
        }
    }

    /** Empties the framework reverb's delay lines. */
    void clearState() noexcept override
    {
        reverbProcessor.reset();
        wetBuffer.clear();

        for (auto* parameter : { &roomSize, &damping, &width, &freezeMode, &mix })
            parameter->settle();
    }

    /** The largest magnitude of the wet signal over the first numSamples
        frames of the last run processed: how loud the reverb's tail is,
        whatever share of it the mix lets through. */
    SampleType getWetPeak (int numSamples) const
    {
        const auto n = juce::jmin (numSamples, wetBuffer.getNumSamples());
        SampleType peak = 0;

        for (int c = 0; c < wetBuffer.getNumChannels(); ++c)
        {
            const auto* wet = wetBuffer.getReadPointer (c);

            for (int i = 0; i < n; ++i)
                peak = std::max (peak, std::abs (wet[i]));
        }

        return peak;
    }

    ModulationParameter<SampleType> roomSize;
    ModulationParameter<SampleType> damping;
    ModulationParameter<SampleType> width;
    ModulationParameter<SampleType> freezeMode;
    ModulationParameter<SampleType> mix;   // wet share, per channel

private:
    /** Frame by frame, for a buffer whose channel count differs from the setup's. */
    void processFrames (AudioBufferInfo<SampleType>& buffer)
    {
        const auto numChannels = (int) buffer.channels.size();
        const auto frameChannels = frameBuffer.getNumChannels();
        const bool framework = (frameChannels == 1 || frameChannels == 2);
        auto* const* frameData = frameBuffer.getArrayOfWritePointers();

        juce::dsp::AudioBlock<SampleType> frame (frameBuffer);
        juce::dsp::ProcessContextReplacing<SampleType> context (frame);

        const auto chunk = (int) roomSizeValues.size();

        if (chunk == 0 || mixValues.size() < (size_t) numChannels * (size_t) chunk)
            return;   // not set up for this many channels

        for (int start = 0; start < buffer.numSamples; start += chunk)
        {
            // A run's setting values first (one reading per sample, as before), then the run.
            const auto length = juce::jmin (chunk, buffer.numSamples - start);
            const auto sourceIndex = buffer.sourceIndex + start;

            fillRunValues (sourceIndex, length, numChannels, chunk);

            for (int k = 0; k < length; ++k)
            {
                const auto i = start + k;
                applySettingsAt (k);

                for (int c = 0; c < numChannels; ++c)
                    frameData[c][0] = buffer.channels[(size_t) c][i];

                if (framework)
                    reverbProcessor.process (context);

                for (int c = 0; c < numChannels; ++c)
                {
                    auto& sample = buffer.channels[(size_t) c][i];
                    const auto t = (double) mixValues[(size_t) c * (size_t) chunk + (size_t) k];
                    const auto wet = (double) frameData[c][0];
                    sample = (SampleType) ((1.0 - t) * (double) sample + t * wet);
                }
            }
        }
    }

    /** One run's setting values and per-channel mix values, one reading per sample. */
    void fillRunValues (int sourceIndex, int length, int numChannels, int chunk)
    {
        roomSize.fillModulatedValues (0, sourceIndex, length, roomSizeValues.data());
        damping.fillModulatedValues (0, sourceIndex, length, dampingValues.data());
        width.fillModulatedValues (0, sourceIndex, length, widthValues.data());
        freezeMode.fillModulatedValues (0, sourceIndex, length, freezeValues.data());

        for (int c = 0; c < numChannels; ++c)
            mix.fillModulatedValues (c, sourceIndex, length, mixValues.data() + (size_t) c * (size_t) chunk);
    }

    /** Takes frame k's settings of the run into reverbParameters and hands them
        to the framework reverb. It only sets new smoothing targets when handed
        settings, and a target it already has changes nothing; so settings equal
        to the last ones handed over are not handed over again. */
    void applySettingsAt (int k)
    {
        reverbParameters.roomSize = roomSizeValues[(size_t) k];
        reverbParameters.damping = dampingValues[(size_t) k];
        reverbParameters.width = widthValues[(size_t) k];
        reverbParameters.freezeMode = freezeValues[(size_t) k];

        if (! sameSettings (reverbParameters, lastSetParameters))
        {
            reverbProcessor.setParameters (reverbParameters);
            lastSetParameters = reverbParameters;
        }
    }

    /** True when b's modulated settings compare equal to a's (a NaN never does). */
    static bool sameSettings (const juce::Reverb::Parameters& a, const juce::Reverb::Parameters& b) noexcept
    {
        return a.roomSize == b.roomSize && a.damping == b.damping && a.width == b.width
            && a.freezeMode == b.freezeMode && a.wetLevel == b.wetLevel && a.dryLevel == b.dryLevel;
    }

    juce::dsp::Reverb reverbProcessor;
    juce::Reverb::Parameters reverbParameters;
    juce::Reverb::Parameters lastSetParameters;   // the settings the framework holds
    juce::AudioBuffer<SampleType> wetBuffer;     // one run's wet signal, per channel
    juce::AudioBuffer<SampleType> frameBuffer;   // one frame, for processFrames
    std::vector<SampleType> roomSizeValues, dampingValues, widthValues, freezeValues;   // one run's settings
    std::vector<SampleType> mixValues;                                                  // one run's mix, per channel
};

} // namespace Ondara
