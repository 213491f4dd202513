#pragma once

#include "AudioBufferInfo.h"

#include <juce_dsp/juce_dsp.h>

namespace Ondara
{

/** The interface of every effect in the toolkit.

    setup() sizes the effect for a sample rate, a largest block, a channel count and
    the number of modulation slots that each of its modulated parameters gets. It may
    allocate. processAudio() then processes a view in place, without allocating.
*/
template <typename SampleType>
class AudioEffect
{
public:
    virtual void setup (double sampleRate, int blockSize, int numChannels, int numModSources) = 0;
    virtual void processAudio (AudioBufferInfo<SampleType>& buffer) = 0;
    virtual ~AudioEffect() = default;

    /** A per-voice effect that follows its modulation at a control rate starts
        its next frame on the settings read there, rather than gliding from the
        previous note's: its voice calls this when it starts a note. */
    virtual void restartModulation() noexcept {}

    /** Forgets the signal the effect has seen (filter and delay states) and
        ends its settings' ramps at their targets, without allocating: for a
        render road that has to start again from silence. */
    virtual void clearState() noexcept {}

protected:
    /** The framework's processing spec for setup()'s arguments; negative
        counts read as 0. */
    static juce::dsp::ProcessSpec makeProcessSpec (double sampleRate, int blockSize, int numChannels) noexcept
    {
        return { sampleRate, (juce::uint32) juce::jmax (0, blockSize), (juce::uint32) juce::jmax (0, numChannels) };
    }
};

} // namespace Ondara
