#pragma once

#include <vector>

namespace Ondara
{

/** One block of modulation values, read one sample at a time.

    A plain source is a passive buffer: its owner writes the entries of buffer and
    readers call getModulationSample(). Derived sources fill their own buffer in
    prepareModulationBuffer(). Sources are shared by shared pointer between their
    creator and every modulation slot that reads them.
*/
template <typename SampleType>
class ModulationSource
{
public:
    /** Resizes the buffer to exactly blockSize entries, keeping the entries that
        survive; new entries are 0. The only call here that may allocate. */
    virtual void setup (int blockSize, double newSampleRate)
    {
        buffer.resize ((size_t) blockSize);
        sampleRate = newSampleRate;
    }

    /** Fills the first numSamples entries. A plain source is filled by its owner. */
    virtual void prepareModulationBuffer (int numSamples)
    {
        (void) numSamples;
    }

    /** The entry at index, which must lie below the block size of the last setup(). */
    virtual SampleType getModulationSample (int index)
    {
        return buffer[(size_t) index];
    }

    virtual ~ModulationSource() = default;

    std::vector<SampleType> buffer;
    double sampleRate = 1.0;
};

} // namespace Ondara
