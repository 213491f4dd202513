#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "dsp/Ondara.h"

namespace PlinkoraTest
{
/** Channel arrays owned by the test, with toolkit views over them. */
struct TestSignal
{
    TestSignal (int numChannels, int numSamples, float value = 0.0f)
        : data ((size_t) numChannels, std::vector<float> ((size_t) numSamples, value))
    {
    }

    /** Fills every channel with generator (channel, index). */
    TestSignal& fill (const std::function<float (int, int)>& generator)
    {
        for (size_t c = 0; c < data.size(); ++c)
            for (size_t i = 0; i < data[c].size(); ++i)
                data[c][i] = generator ((int) c, (int) i);
        return *this;
    }

    /** A view over all channels, numSamples long, starting at sample start. */
    Ondara::AudioBufferInfo<float> view (int start = 0, int numSamples = -1)
    {
        Ondara::AudioBufferInfo<float> info;
        for (auto& channel : data)
            info.channels.push_back (channel.data() + start);
        info.numSamples = numSamples < 0 ? (int) data.front().size() - start : numSamples;
        return info;
    }

    std::vector<float>& operator[] (int channel) { return data[(size_t) channel]; }
    const std::vector<float>& operator[] (int channel) const { return data[(size_t) channel]; }

    std::vector<std::vector<float>> data;
};

/** A passive modulation source holding value in each of its blockSize entries. */
inline std::shared_ptr<Ondara::ModulationSource<float>> makeConstantSource (float value, int blockSize = 4096)
{
    auto source = std::make_shared<Ondara::ModulationSource<float>>();
    source->setup (blockSize, 96000.0);
    std::fill (source->buffer.begin(), source->buffer.end(), value);
    return source;
}

/** Runs effect over numSamples of silence in blocks, so that the parameter values set
    before it are reached once their ramps have ended. Silence leaves the filters,
    followers and reverb of an effect at rest. */
template <typename Effect>
void runSilence (Effect& effect, int numChannels, int numSamples, int blockSize = 1024)
{
    TestSignal silence (numChannels, blockSize);
    for (int done = 0; done < numSamples; done += blockSize)
    {
        for (auto& channel : silence.data)
            std::fill (channel.begin(), channel.end(), 0.0f);

        auto view = silence.view();
        effect.processAudio (view);
    }
}
}
