#pragma once

#include "ModulationSource.h"
#include "Oscillator.h"

namespace Ondara
{

/** The LFO modulation source: a BasicOscillator whose output, mapped to 0..1, fills
    the source's buffer one block at a time.

    The owner writes the oscillator's waveform and increment (and its phase, to
    resynchronise it) before each prepareModulationBuffer().
*/
template <typename SampleType>
class WaveModulator : public ModulationSource<SampleType>
{
public:
    /** Sizes the buffer and restarts the oscillator at phase 0; the waveform stays. */
    void setup (int blockSize, double newSampleRate) override
    {
        ModulationSource<SampleType>::setup (blockSize, newSampleRate);
        oscillator.setup (newSampleRate);
    }

    /** Fills the first numSamples entries with the oscillator's next values in 0..1. */
    void prepareModulationBuffer (int numSamples) override
    {
        auto* samples = this->buffer.data();

        for (int i = 0; i < numSamples; ++i)
            samples[i] = (SampleType) ((double) oscillator.getNextSample() * 0.5 + 0.5);
    }

    BasicOscillator<SampleType> oscillator;
};

} // namespace Ondara
