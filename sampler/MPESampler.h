#pragma once

#include "sampler/MPESamplerSound.h"
#include "sampler/MPESamplerVoice.h"
#include "sampler/MPESynth.h"

#include <memory>
#include <vector>

/** The synthesiser of the plug-in: the voice manager with a sound bank.

    A new note starts one voice for every sound, in group order, whose key zone
    [minNote, maxNote) and velocity zone (minVelocity, maxVelocity] hold it, so
    sounds of different groups that cover the same note sound together as layers.
    groups is read and changed only under voicesLock.
*/
class MPESampler : public MPESynth
{
public:
    explicit MPESampler (juce::MPEInstrument& instrument);
    ~MPESampler() override;

    void noteAdded (juce::MPENote newNote) override;
    void startVoice (MPESynthVoiceBase* voice, juce::MPENote noteToStart) override;

    /** As the voice manager's, and makes every voice ready for the sounds of
        the current groups, so that starting their notes does not allocate. */
    void setCurrentPlaybackSampleRate (double newRate) override;

    std::vector<std::shared_ptr<MPESamplerGroup>> groups;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPESampler)
};
