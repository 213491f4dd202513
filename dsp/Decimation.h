#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "AudioEffect.h"
#include "ModulatedRuns.h"
#include "ModulationParameter.h"

namespace Ondara
{

/** Sample-rate reduction by sample-and-hold.

    A new sample is taken `rate` times per second; a fractional hold length is carried
    from capture to capture, so the capture intervals alternate around their mean.
    A low-pass before the hold (blended in by preFilter) and one after it (blended in
    by postFilter) follow the hold rate sample by sample. Both filters always run,
    whatever their shares, so their state keeps following the signal.
*/
template <typename SampleType>
class Decimation : private AudioEffect<SampleType>
{
public:
    using SourcePtr = std::shared_ptr<ModulationSource<SampleType>>;

    void setup (double sampleRate, int blockSize, int numChannels, int numModSources) override
    {
        rate.setup (sampleRate, numChannels, 48000, SampleType (0.05), numModSources, 1);
        rate.minValue = 20;
        rate.maxValue = 48000;

        preFilter.setup (sampleRate, numChannels, 0, SampleType (0.1), numModSources, 1);
        preFilter.minValue = 0;
        preFilter.maxValue = 1;

        postFilter.setup (sampleRate, numChannels, 0, SampleType (0.1), numModSources, 1);
        postFilter.minValue = 0;
        postFilter.maxValue = 1;

        spec = this->makeProcessSpec (sampleRate, blockSize, numChannels);

        holdCounters.assign ((size_t) juce::jmax (0, numChannels), SampleType (0));
        heldSamples.resize ((size_t) juce::jmax (0, numChannels));   // held samples survive a new setup

        runs.prepare (blockSize);

        const auto cutoff = (SampleType) (juce::jmin (sampleRate / 2.0, 24000.0) - 1.0);

        for (auto* filter : { &preLowPass, &postLowPass })
        {
            filter->prepare (spec);
            filter->setType (juce::dsp::StateVariableTPTFilterType::lowpass);
            filter->setCutoffFrequency (cutoff);
        }
    }

    /** Sets the two filter shares with their modulation. Slots beyond a list's length
        keep their sources. */
    void setFilterParameters (SampleType preValue, std::vector<SampleType> preAmounts, std::vector<SourcePtr> preSources,
                              SampleType postValue, std::vector<SampleType> postAmounts, std::vector<SourcePtr> postSources)
    {
        setFilters (preValue, preAmounts, preSources, postValue, postAmounts, postSources);
    }

    /** The same for braced lists, which need no allocation: the form to use on the
        audio thread, e.g. setFilterParameters (0, { 0, 0 }, { nullptr, nullptr }, ...). */
    void setFilterParameters (SampleType preValue, std::initializer_list<SampleType> preAmounts,
                              std::initializer_list<SourcePtr> preSources, SampleType postValue,
                              std::initializer_list<SampleType> postAmounts, std::initializer_list<SourcePtr> postSources)
    {
        setFilters (preValue, preAmounts, preSources, postValue, postAmounts, postSources);
    }

    void processAudio (AudioBufferInfo<SampleType>& buffer) override
    {
        // One reading per sample, shared by all channels.
        runs.forEachRun ({ &rate, &preFilter, &postFilter }, 0, buffer,
                         [&] (int start, int length, const SampleType* rates, const SampleType* pres, const SampleType* posts)
        {
            if (buffer.channels.empty())
                return;

            for (int k = 0; k < length; ++k)
                processFrame (buffer, start + k, rates[k], pres[k], posts[k]);
        });
    }

    ModulationParameter<SampleType> rate;         // hold rate in hertz
    ModulationParameter<SampleType> preFilter;    // share of the low-passed input going into the hold
    ModulationParameter<SampleType> postFilter;   // share of the low-passed hold in the output

private:
    /** One frame of every channel at hold rate r with the filter shares pre and post. */
    void processFrame (AudioBufferInfo<SampleType>& buffer, int i, SampleType r, SampleType pre, SampleType post) noexcept
    {
        const auto numChannels = buffer.channels.size();
        const auto cutoffCap = spec.sampleRate * 0.5 - 1.0;

        // Both filters follow the hold rate. Setting a cutoff recomputes the
        // coefficients (a tangent), so a cutoff the filter already has is not set again.
        const auto preCutoff = (SampleType) juce::jmin (cutoffCap, (double) r * 0.5 * 0.8);
        const auto postCutoff = preCutoff * SampleType (0.9);

        if (preCutoff != preLowPass.getCutoffFrequency())
            preLowPass.setCutoffFrequency (preCutoff);

        if (postCutoff != postLowPass.getCutoffFrequency())
            postLowPass.setCutoffFrequency (postCutoff);

        const auto holdLength = (SampleType) juce::jmax (1.0, spec.sampleRate / (double) r);

        for (size_t c = 0; c < numChannels; ++c)
        {
            auto& sample = buffer.channels[c][i];
            const auto channel = (int) c;

            const auto x = sample;
            const auto lowPassed = preLowPass.processSample (channel, x);
            const auto input = x * (1 - pre) + lowPassed * pre;

            auto& counter = holdCounters[c];
            counter += 1;

            if (counter >= holdLength)
            {
                heldSamples[c] = input;
                counter -= holdLength;   // the fraction carries over
            }

            const auto held = heldSamples[c];
            const auto smoothed = postLowPass.processSample (channel, held);
            sample = held * (1 - post) + smoothed * post;
        }
    }

    template <typename Amounts, typename Sources>
    void setFilters (SampleType preValue, const Amounts& preAmounts, const Sources& preSources,
                     SampleType postValue, const Amounts& postAmounts, const Sources& postSources)
    {
        preFilter.setParameterValue (preValue, preAmounts);
        postFilter.setParameterValue (postValue, postAmounts);

        int slot = 0;
        for (const auto& source : preSources)
            preFilter.setModulationSource (source, slot++);

        slot = 0;
        for (const auto& source : postSources)
            postFilter.setModulationSource (source, slot++);
    }

    ModulatedRuns<SampleType, 3> runs;            // rate and the two filter shares, a run at a time
    std::vector<SampleType> heldSamples;          // per channel
    std::vector<SampleType> holdCounters;         // per channel, samples since the last capture
    juce::dsp::ProcessSpec spec { 44100.0, 0, 0 };
    juce::dsp::StateVariableTPTFilter<SampleType> preLowPass;
    juce::dsp::StateVariableTPTFilter<SampleType> postLowPass;
};

} // namespace Ondara
