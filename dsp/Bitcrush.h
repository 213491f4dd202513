#pragma once

#include <cmath>
#include <cstdint>

#include <juce_dsp/juce_dsp.h>

#include "AudioEffect.h"
#include "ModulatedRuns.h"
#include "ModulationParameter.h"

namespace Ondara
{

/** Quantises the signal to round (2^bits) levels; the bit depth is continuous and
    modulatable, only the level count derived from it is whole.

    An odd level count g gives the symmetric levels -1, -1 + 2/h, ..., 1 (h = g - 1),
    which include 0. An even count gives 2j/g - 1 for j = 1 .. g: they include 0 and 1
    but not -1. The rounding rules are chosen so that 0 stays exactly 0 and 1 stays 1.
*/
template <typename SampleType>
class Bitcrush : public AudioEffect<SampleType>
{
public:
    void setup (double sampleRate, int blockSize, int numChannels, int numModSources) override
    {
        runs.prepare (blockSize);

        bits.setup (sampleRate, numChannels, 16, SampleType (0.05), numModSources, 1);
        bits.minValue = 1;
        bits.maxValue = 16;
    }

    void processAudio (AudioBufferInfo<SampleType>& buffer) override
    {
        for (int channel = 0; channel < (int) buffer.channels.size(); ++channel)
        {
            auto* samples = buffer.channels[(size_t) channel];

            runs.forEachRun ({ &bits }, channel, buffer, [&] (int start, int length, const SampleType* bitDepths)
            {
                for (int k = 0; k < length; ++k)
                    samples[start + k] = quantise (samples[start + k], levelCountFor (bitDepths[k]));
            });
        }
    }

    ModulationParameter<SampleType> bits;   // bit depth, 1 .. 16

private:
    ModulatedRuns<SampleType, 1> runs;   // the bit depths, a run at a time
    SampleType lastBitDepth = 0;
    SampleType lastLevelCount = 1;

    /** 2^bitDepth rounded, halves away from zero. The last result is kept, because a
        bit depth usually stays the same from sample to sample. */
    SampleType levelCountFor (SampleType bitDepth) noexcept
    {
        if (bitDepth != lastBitDepth)
        {
            lastBitDepth = bitDepth;
            lastLevelCount = std::round (std::pow (SampleType (2), bitDepth));
        }

        return lastLevelCount;
    }

    /** The level nearest to input among `levels` levels (at least 2). */
    static SampleType quantise (SampleType input, SampleType levels) noexcept
    {
        // The level arithmetic runs in double, where every level count up to 2^32 and
        // its neighbours are exact, so 0 and 1 come out exactly at every depth.
        const auto g = (double) levels;
        const auto f = (double) juce::jlimit (SampleType (-1), SampleType (1), input);
        const auto h = g - 1.0;
        const auto o = (f + 1.0) * h * 0.5;                                      // 0 .. h
        const auto n = std::floor (o);
        const auto r = o - n;

        // Every count up to 2^32 (and any float from 2^24 on) is a whole number, so the
        // parity of its integer value is that of g.
        if (((std::int64_t) levels & 1) != 0)
        {
            const auto k = r >= 0.5 ? n + 1.0 : n;
            return (SampleType) (2.0 * k / h - 1.0);
        }

        // Level k + 1 of 2j/g - 1: this is b0 + (1 - b0) k / h with b0 = 2/g - 1,
        // written in the form that keeps 0 and 1 exact.
        const auto k = r > 0.5 ? n + 1.0 : n;
        return (SampleType) (2.0 * (k + 1.0) / g - 1.0);
    }
};

} // namespace Ondara
