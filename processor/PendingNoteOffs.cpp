#include "processor/PendingNoteOffs.h"

void PendingNoteOffs::keepIfNoteOff (const juce::MidiMessage& message) noexcept
{
    // A pedal let go releases the notes it was holding, and a controller reset
    // releases every note of its zone, so these are kept as well.
    const bool releasesPedal = (message.isSustainPedalOff() || message.isSostenutoPedalOff());
    const bool endsNotes = message.isNoteOff (true) || message.isAllNotesOff() || message.isAllSoundOff()
                        || message.isResetAllControllers() || releasesPedal;

    if (! endsNotes || message.getRawDataSize() != 3)
        return;

    if (numKept == capacity)
    {
        // Too many to keep one by one: release everything when playing resumes.
        overflowed = true;
        return;
    }

    auto& k = kept[(size_t) numKept++];
    std::copy_n (message.getRawData(), 3, k.bytes);
}

void PendingNoteOffs::moveTo (juce::MidiBuffer& buffer)
{
    if (overflowed)
        for (int channel = 1; channel <= 16; ++channel)
            buffer.addEvent (juce::MidiMessage::allNotesOff (channel), 0);

    for (int i = 0; i < numKept; ++i)
        buffer.addEvent (kept[(size_t) i].bytes, 3, 0);

    numKept = 0;
    overflowed = false;
}
