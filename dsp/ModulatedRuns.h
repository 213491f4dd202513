#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include <juce_core/juce_core.h>

#include "AudioBufferInfo.h"
#include "ModulationParameter.h"

namespace Ondara
{

/** The values of an effect's modulated parameters, a run of samples at a time.

    An effect asks for the values of its parameters over a run of its view's
    samples at once (the same values as one reading per sample), then processes
    that run. The runs are at most the block size given to prepare(), so taking
    them does not allocate. Audio thread only, after prepare().
*/
template <typename SampleType, size_t numParameters>
class ModulatedRuns
{
public:
    using Parameters = std::array<ModulationParameter<SampleType>*, numParameters>;

    /** Makes room for runs of up to blockSize samples. */
    void prepare (int blockSize)
    {
        for (auto& run : values)
            run.assign ((size_t) juce::jmax (1, blockSize), SampleType (0));
    }

    /** Cuts the view's samples into runs. For each run, reads the parameters'
        values for the channel at the run's source indices, then calls
        process (start, length, values of parameter 0, values of parameter 1, ...),
        the values counted from the run's start. Does nothing before prepare(). */
    template <typename Process>
    void forEachRun (const Parameters& parameters, int channel, const AudioBufferInfo<SampleType>& buffer, Process&& process)
    {
        const auto chunk = (int) values[0].size();

        if (chunk == 0)
            return;

        for (int start = 0; start < buffer.numSamples; start += chunk)
        {
            const auto length = juce::jmin (chunk, buffer.numSamples - start);
            run (parameters, channel, buffer.sourceIndex + start, start, length, process, std::make_index_sequence<numParameters>());
        }
    }

private:
    /** One run: each parameter's values in turn, then the process. */
    template <typename Process, size_t... p>
    void run (const Parameters& parameters, int channel, int sourceIndex, int start, int length,
              Process& process, std::index_sequence<p...>)
    {
        (parameters[p]->fillModulatedValues (channel, sourceIndex, length, values[p].data()), ...);
        process (start, length, static_cast<const SampleType*> (values[p].data())...);
    }

    std::array<std::vector<SampleType>, numParameters> values;     // one run's values per parameter
};

} // namespace Ondara
