#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

/** A voice of MPESynth: plays one MPE note at a time.

    The voice manager copies the note and its expression changes into
    currentNote before it calls the matching operation.
*/
class MPESynthVoiceBase
{
public:
    MPESynthVoiceBase() = default;
    virtual ~MPESynthVoiceBase() = default;

    /** True while the voice holds a note: a MIDI channel 1..16 and a note below 128. */
    virtual bool isActive() const;

    virtual void noteStarted() = 0;
    virtual void noteStopped (bool allowTailOff) = 0;
    virtual void notePressureChanged() = 0;
    virtual void notePitchbendChanged() = 0;
    virtual void noteTimbreChanged() = 0;
    virtual void noteKeyStateChanged() = 0;

    /** All Notes Off reached the voice: its note ends as a stop command must
        end it. Here a held note is released as its note-off would release it;
        a voice whose note-off alone would not end it says otherwise. */
    virtual void allNotesOff();

    /** Adds the voice's sound into the given stretch of every channel of the output. */
    virtual void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) = 0;
    virtual void renderNextBlock (juce::AudioBuffer<double>& output, int startSample, int numSamples);

    virtual void setCurrentSampleRate (double newRate);

    /** Active, with its key released. */
    bool isPlayingButReleased() const noexcept;

    /** Active, and playing the note with the given note ID. */
    bool isCurrentlyPlayingNote (const juce::MPENote& note) const noexcept;

    /** Frees the voice: its note becomes the framework's default note. */
    void clearCurrentNote() noexcept;

    /** A 14-bit MPE value as a signed fraction around its centre 8192: -1..1. */
    static float toSignedValue (juce::MPEValue value) noexcept;

    juce::uint32 noteOnTime = 0;        // start stamp: smaller means older
    double currentSampleRate = 0.0;
    juce::MPENote currentNote;

private:
    JUCE_DECLARE_NON_COPYABLE (MPESynthVoiceBase)
};

//==============================================================================
/** The MPE voice manager.

    It listens to an MPE instrument, hands each new note to a free voice among
    the first maxVoices (or steals one), passes expression changes to the voices
    of the note, and renders the active voices.

    Locks: voicesLock guards the voices, the started notes, note starts and stops
    and rendering; stealLock guards the steal search's work list. The order on
    every path is the base's note-state lock, then the instrument's lock, then
    voicesLock, then stealLock. No code holds voicesLock while it calls into the
    instrument, because keyboard notes from the message thread take the
    instrument's lock first.
*/
class MPESynth : public juce::MPESynthesiserBase
{
public:
    explicit MPESynth (juce::MPEInstrument& instrument);
    ~MPESynth() override;

    //==============================================================================
    /** Takes ownership of the voice and gives it the current playback rate. */
    void addVoice (MPESynthVoiceBase* newVoice);

    /** The voice at the index, or nullptr when the index is out of range. */
    MPESynthVoiceBase* getVoice (int index) const;

    int getNumVoices() const;

    /** Deletes every voice. The started notes, which point to them, go too. */
    void clearVoices();

    /** Puts the given voices in place of the pool in one step, under the voice
        lock: each gets the current playback rate, the started notes (which
        point to the old voices) are emptied, and room is kept for note starts
        and steal searches. The old voices come back in `newVoices`, for the
        caller to delete outside the lock. */
    void replaceVoices (juce::OwnedArray<MPESynthVoiceBase>& newVoices);

    //==============================================================================
    void noteAdded (juce::MPENote newNote) override;
    void notePressureChanged (juce::MPENote changedNote) override;
    void notePitchbendChanged (juce::MPENote changedNote) override;
    void noteTimbreChanged (juce::MPENote changedNote) override;
    void noteKeyStateChanged (juce::MPENote changedNote) override;
    void noteReleased (juce::MPENote finishedNote) override;

    /** Releases the instrument's notes when the rate changes, turns every voice
        off without a tail and gives the voices the new rate.
        Must not be called while holding voicesLock. */
    void setCurrentPlaybackSampleRate (double newRate) override;

    /** Passes the message to the instrument, with three mends of its MPE
        handling. A zone layout message (RPN 6) that changes the member
        channels releases the notes of the old layout, which the instrument
        would otherwise keep and never release (their channels are no longer
        its own). All Notes Off (controller 123) and All Sound Off (120), on
        any channel, reach every voice whatever the layout: 123 releases
        every note and has every voice end as allNotesOff says, 120 stops
        every voice at once. */
    void handleMidiEvent (const juce::MidiMessage&) override;

    /** Stops every voice, then has the instrument release the notes it holds.
        Must not be called while holding voicesLock. */
    virtual void turnOffAllVoices (bool allowTailOff);

    /** Controller 1, on any channel, sets the timbre of every voice. */
    virtual void handleController (int midiChannel, int controllerNumber, int controllerValue);
    virtual void handleProgramChange (int midiChannel, int programNumber);

    virtual MPESynthVoiceBase* findFreeVoice (juce::MPENote noteToFindVoiceFor, bool stealIfNoneAvailable) const;
    virtual MPESynthVoiceBase* findVoiceToSteal (juce::MPENote noteToStealVoiceFor) const;
    virtual void startVoice (MPESynthVoiceBase* voice, juce::MPENote noteToStart);

    /** The 14-bit timbre that controller 1 with the given 7-bit value sets. */
    static int controllerToTimbre (int controllerValue) noexcept;

    //==============================================================================
    struct StartedNote
    {
        juce::MPENote note;
        MPESynthVoiceBase* voice = nullptr;
    };

    juce::OwnedArray<MPESynthVoiceBase> voices;
    juce::CriticalSection voicesLock;
    std::atomic<bool> shouldStealVoices { false };
    juce::uint32 lastNoteOnCounter = 0;

    /** One entry per voice that a note started, in start order. A voice has at
        most one entry: starting it again replaces its entry, so the list never
        outgrows the voice pool, whose size it is reserved for. */
    std::vector<StartedNote> startedNotes;

    juce::CriticalSection stealLock;
    mutable juce::Array<MPESynthVoiceBase*> usableVoicesToStealArray;
    int maxVoices = 1;

protected:
    void renderNextSubBlock (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples) override;
    void renderNextSubBlock (juce::AudioBuffer<double>& outputAudio, int startSample, int numSamples) override;

    /** Copies the note into the voice and stops it. */
    void stopVoice (MPESynthVoiceBase* voice, juce::MPENote note, bool allowTailOff);

    /** Records that the voice now plays the note; drops the voice's earlier entry.
        Call under voicesLock. */
    void recordStartedNote (juce::MPENote note, MPESynthVoiceBase* voice);

private:
    template <typename Callback>
    void forEachVoicePlaying (const juce::MPENote& note, Callback&& callback);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPESynth)
};
