#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** Note-offs that arrived while the render road was silent (sample folder not
    yet checked, an instrument loading). They go at the start of the next block
    that renders, so that no note is left hanging when a load keeps the
    previous instrument. Fixed capacity, no allocation. */
class PendingNoteOffs
{
public:
    /** Keeps the message if it ends notes: a note-off, all-notes-off,
        all-sound-off, reset-all-controllers, or a sustain or sostenuto pedal
        let go. Other messages are ignored. */
    void keepIfNoteOff (const juce::MidiMessage& message) noexcept;

    /** Adds every kept message at sample 0 of the buffer and forgets them. */
    void moveTo (juce::MidiBuffer& buffer);


    static constexpr int capacity = 512;

private:
    struct Kept { juce::uint8 bytes[3]; };
    std::array<Kept, capacity> kept {};
    int numKept = 0;
    bool overflowed = false;
};
