/*
 * Checks how a polyphonic MPE synthesiser hands notes to voices, takes voices back, routes
 * releases and expression, and orders its locks. The tests drive a real MPEInstrument, which calls
 * the synthesiser as its listener; the synthesiser then starts, stops or updates stub voices that
 * count their callbacks and make no sound. Voices added first are chosen first, so tests name
 * voices by index and expect fixed ones. Rig builds the instrument, the synthesiser and the voices
 * in the order they need, and sets the counters to zero before a test plays anything.
 */
#include <gtest/gtest.h>

#include <memory>

#include "sampler/MPESynth.h"

#include <functional>
#include <thread>

namespace
{
    /** True when another thread cannot take the lock right now. */
    bool isHeldElsewhere (const juce::CriticalSection& lock)
    {
        bool taken = false;
        // The attempt has to come from a second thread: CriticalSection is re-entrant, so the
        // thread that holds it could always enter again and would report it as free.
        std::thread probe ([&] {
            taken = lock.tryEnter();
            if (taken)
                lock.exit();
        });
        // Joining first makes the probe's write to taken visible here and ends its use of the
        // captured references.
        probe.join();
        return ! taken;
    }

    /** Keeps sounding after a note-off with tail, as a voice playing its release. */
    struct TestVoice : public MPESynthVoiceBase
    {
        void noteStarted() override                { ++starts; }
        void noteStopped (bool allowTailOff) override
        {
            // Counts both kinds of stop. With a tail the voice keeps its note and stays active;
            // without one it gives the note up at once and becomes idle.
            ++stops;
            if (! allowTailOff)
                clearCurrentNote();
        }
        void notePressureChanged() override        { ++pressureChanges; }
        void notePitchbendChanged() override       { ++pitchbendChanges; }
        void noteTimbreChanged() override
        {
            ++timbreChanges;
            // The voice probes from inside the callback, the only moment at which the caller's
            // lock can be observed. With no lock set, no thread is started.
            if (lockToProbe != nullptr)
                lockHeldDuringTimbre = isHeldElsewhere (*lockToProbe);
        }
        void noteKeyStateChanged() override        {}
        void renderNextBlock (juce::AudioBuffer<float>&, int, int) override { ++renders; }

        int starts = 0, stops = 0, timbreChanges = 0, renders = 0, pressureChanges = 0, pitchbendChanges = 0;
        const juce::CriticalSection* lockToProbe = nullptr;
        bool lockHeldDuringTimbre = false;
    };

    /** Starts two voices per note, as a sampler does for two layered sounds. */
    struct LayeringSynth : public MPESynth
    {
        using MPESynth::MPESynth;

        void noteAdded (juce::MPENote note) override
        {
            const juce::ScopedLock sl (voicesLock);

            for (int layer = 0; layer < 2; ++layer)
            {
                // The first layer is started before the second search, so that search sees its
                // voice as busy. A layer that gets no voice is dropped without a record.
                if (auto* voice = findFreeVoice (note, shouldStealVoices))
                {
                    startVoice (voice, note);
                    // The record ties this voice to this press; a later note-off finds both layers
                    // through these records.
                    recordStartedNote (note, voice);
                }
            }
        }
    };

    // Owns one instrument and one synthesiser of the chosen type, with stub voices. numVoices may
    // exceed maxVoices, which leaves spare voices that must stay idle.
    template <typename Synth = MPESynth>
    struct Rig
    {
        explicit Rig (int numVoices, int maxVoices, bool steal)
        {
            for (int i = 0; i < numVoices; ++i)
                synth.addVoice (new TestVoice());
            synth.maxVoices = maxVoices;
            synth.shouldStealVoices = steal;
            synth.setCurrentPlaybackSampleRate (48000.0);   // turns every voice off: not counted

            // Clears the stops caused by setting the rate, so that a test's expected count covers
            // only its own actions.
            for (int i = 0; i < numVoices; ++i)
                voice (i).stops = 0;
        }

        // The cast holds because these tests add nothing but TestVoice. The index must be that of
        // an existing voice, as getVoice returns null for others and the result is dereferenced.
        TestVoice& voice (int i) { return *static_cast<TestVoice*> (synth.getVoice (i)); }

        /** Index of the voice sounding the note (by channel and number), or -1. */
        int voiceOf (int channel, int note)
        {
            // Returns the lowest matching index. Voices playing a release tail are still active
            // and match too.
            for (int i = 0; i < synth.getNumVoices(); ++i)
                if (voice (i).isActive() && voice (i).currentNote.midiChannel == channel
                    && voice (i).currentNote.initialNote == note)
                    return i;
            return -1;
        }

        // Notes belong on channels 2 to 16, the member channels of this lower zone; channel 1 is
        // its master channel.
        void on (int channel, int note)   { instrument.noteOn (channel, note, juce::MPEValue::from7BitInt (100)); }
        void off (int channel, int note)  { instrument.noteOff (channel, note, juce::MPEValue::from7BitInt (64)); }

        // Declared before the synthesiser, which is constructed from it, and therefore destroyed
        // after it.
        juce::MPEInstrument instrument { juce::MPEZone (juce::MPEZone::Type::lower, 15) };
        Synth synth { instrument };
    };
}

TEST (MPESynth, OnlyTheLeadingVoicesTakeNotes)
{
    Rig<> rig (4, 2, false);
    rig.on (2, 60);
    rig.on (3, 62);
    rig.on (4, 64);     // both leading voices busy, stealing off: dropped

    EXPECT_EQ (rig.voiceOf (2, 60), 0);
    EXPECT_EQ (rig.voiceOf (3, 62), 1);
    EXPECT_EQ (rig.voiceOf (4, 64), -1);
    EXPECT_FALSE (rig.voice (2).isActive());
    EXPECT_FALSE (rig.voice (3).isActive());
    // The dropped third note must leave no record behind, only the two that got voices.
    EXPECT_EQ (rig.synth.startedNotes.size(), 2u);

    // Rendering reaches only the active voices.
    juce::AudioBuffer<float> out (2, 64);
    // With no MIDI events to split the block at, an active voice is rendered exactly once.
    rig.synth.renderNextBlock (out, juce::MidiBuffer(), 0, 64);
    EXPECT_EQ (rig.voice (0).renders, 1);
    EXPECT_EQ (rig.voice (2).renders, 0);
}

// Each case fills the voices, optionally releases some, then presses one more note and looks at
// which voice it took.
TEST (MPESynth, StealOrder)
{
    struct Held { int channel, note; };
    struct Case
    {
        const char* name;
        int maxVoices;
        std::vector<Held> held;         // pressed in this order, on voices 0, 1, ...
        std::vector<Held> released;
        bool sustainBeforeRelease;
        Held newNote;
        int expectedVoice;              // the voice the new note takes
    };

    // The lowest and highest held notes are protected. With 60, 62, 64 and 67 held on voices 0 to
    // 3, voices 0 and 3 are protected, and 62 is older than 64, so voice 1 goes. Once 64 is
    // released, voice 2 goes first although voices 0 and 1 are older. With only 60 and 67 held,
    // both are protected and the top one, voice 1, gives way.
    const Case cases[] = {
        { "same note number first, even the protected low", 3, { { 2, 60 }, { 3, 64 }, { 4, 67 } }, {}, false, { 5, 60 }, 0 },
        { "same note number first, middle note",            3, { { 2, 60 }, { 3, 64 }, { 4, 67 } }, {}, false, { 5, 64 }, 1 },
        { "oldest released before older held",              4, { { 2, 60 }, { 3, 62 }, { 4, 64 }, { 5, 67 } }, { { 4, 64 } }, false, { 6, 70 }, 2 },
        { "released low is not protected",                  3, { { 2, 60 }, { 3, 64 }, { 4, 67 } }, { { 2, 60 } }, false, { 5, 70 }, 0 },
        { "sustained before held",                          4, { { 2, 60 }, { 3, 62 }, { 4, 64 }, { 5, 67 } }, { { 4, 64 } }, true, { 6, 70 }, 2 },
        { "oldest unprotected held",                        4, { { 2, 60 }, { 3, 62 }, { 4, 64 }, { 5, 67 } }, {}, false, { 6, 70 }, 1 },
        { "top goes before low",                            2, { { 2, 60 }, { 3, 67 } }, {}, false, { 4, 70 }, 1 },
        { "a single voice is the low note",                 1, { { 2, 60 } }, {}, false, { 3, 62 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig<> rig (c.maxVoices + 1, c.maxVoices, true);

        for (const auto& h : c.held)
            rig.on (h.channel, h.note);
        // The pedal has to be down before the note-offs, otherwise those notes would be released
        // instead of sustained. Channel 1 is the master channel, so the pedal acts on the whole
        // zone.
        if (c.sustainBeforeRelease)
            rig.instrument.sustainPedal (1, true);
        for (const auto& r : c.released)
            rig.off (r.channel, r.note);

        rig.on (c.newNote.channel, c.newNote.note);
        // The channel tells the new note from an old one of the same number: in the first case 60
        // on channel 5 replaces 60 on channel 2.
        EXPECT_EQ (rig.voiceOf (c.newNote.channel, c.newNote.note), c.expectedVoice);
        EXPECT_FALSE (rig.voice (c.maxVoices).isActive());     // the voice past maxVoices stays idle
    }
}

TEST (MPESynth, EveryNoteOffStopsExactlyTheVoicesOfItsNote)
{
    {
        SCOPED_TRACE ("same note number on two channels");
        Rig<> rig (2, 2, false);
        rig.on (2, 60);
        rig.on (3, 60);
        rig.off (3, 60);
        EXPECT_EQ (rig.voice (0).stops, 0);
        EXPECT_EQ (rig.voice (1).stops, 1);
        EXPECT_TRUE (rig.voice (1).isPlayingButReleased());
    }
    {
        SCOPED_TRACE ("a stolen voice is not stopped by the note it was taken from");
        Rig<> rig (1, 1, true);
        rig.on (2, 60);
        rig.on (3, 64);                             // steals voice 0
        rig.off (2, 60);
        // Still zero after both the steal and the old note's release: stealing does not count as a
        // stop, and the record of note 60 no longer points at this voice.
        EXPECT_EQ (rig.voice (0).stops, 0);
        EXPECT_EQ (rig.voice (0).currentNote.keyState, juce::MPENote::keyDown);
        rig.off (3, 64);
        EXPECT_EQ (rig.voice (0).stops, 1);
        EXPECT_TRUE (rig.synth.startedNotes.empty());
    }
    {
        SCOPED_TRACE ("both layers stop with their note's note-off");
        Rig<LayeringSynth> rig (4, 4, false);
        // Each press takes two voices: channel 2 gets 0 and 1, channel 3 gets 2 and 3.
        rig.on (2, 60);
        rig.on (3, 60);
        rig.off (2, 60);
        EXPECT_TRUE (rig.voice (0).isPlayingButReleased());
        EXPECT_TRUE (rig.voice (1).isPlayingButReleased());
        EXPECT_EQ (rig.voice (2).currentNote.keyState, juce::MPENote::keyDown);
        EXPECT_EQ (rig.voice (3).currentNote.keyState, juce::MPENote::keyDown);
        rig.off (3, 60);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (rig.voice (i).stops, 1);
    }
    {
        SCOPED_TRACE ("a voice turned off stays off when its note is released");
        Rig<> rig (1, 1, false);
        rig.on (2, 60);
        rig.synth.turnOffAllVoices (false);
        EXPECT_FALSE (rig.voice (0).isActive());
        // Exactly one stop: the release of the note that goes with turning everything off must not
        // stop the voice a second time.
        EXPECT_EQ (rig.voice (0).stops, 1);
        EXPECT_TRUE (rig.synth.startedNotes.empty());
    }
}

TEST (MPESynth, ExpressionReachesOnlyTheVoicesOfThatVeryPress)
{
    // The same key pressed again on the same channel repeats the framework's
    // note ID; the first press's release tail must not follow the second.
    Rig<LayeringSynth> rig (4, 4, false);
    rig.on (2, 60);                                 // voices 0 and 1
    rig.off (2, 60);                                // their tails sound on
    // The two tails still occupy their voices, so the new press goes to the idle ones without any
    // stealing.
    rig.on (2, 60);                                 // voices 2 and 3

    rig.instrument.pressure (2, juce::MPEValue::from7BitInt (90));
    rig.instrument.pitchbend (2, juce::MPEValue::from14BitInt (12000));

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (rig.voice (i).pressureChanges, 0);
        EXPECT_EQ (rig.voice (i).pitchbendChanges, 0);
        // Copying the second press's note into these voices would also copy its key-down state,
        // and they would no longer count as released.
        EXPECT_TRUE (rig.voice (i).isPlayingButReleased());  // still a tail when stealing
        EXPECT_EQ (rig.voice (i).currentNote.pressure.as7BitInt(), 0);
    }

    for (int i = 2; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (rig.voice (i).pressureChanges, 1);
        EXPECT_EQ (rig.voice (i).pitchbendChanges, 1);
        EXPECT_EQ (rig.voice (i).currentNote.keyState, juce::MPENote::keyDown);
        EXPECT_EQ (rig.voice (i).currentNote.pressure.as7BitInt(), 90);
    }

    // The second press's note-off releases its own voices only.
    rig.off (2, 60);
    // Voices 0 and 1 were stopped by the first note-off, 2 and 3 by the second; a count of 2 would
    // mean a tail was stopped again.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (rig.voice (i).stops, 1) << i;
}

TEST (MPESynth, StartedNotesStayWithinTheReservedVoiceCount)
{
    Rig<LayeringSynth> rig (8, 6, true);
    // Space is reserved as voices are added. An unchanged capacity at the end shows that recording
    // notes never made the list allocate while playing.
    const auto capacity = rig.synth.startedNotes.capacity();
    ASSERT_GE (capacity, 8u);

    // Many presses, most of them held (so never released) and stealing each other.
    for (int i = 0; i < 500; ++i)
    {
        // Channels run through 2 to 16 and notes through 30 to 89; press 10, for example, is note
        // 40 on channel 12. The same key on the same channel comes back after 60 presses, so
        // repeated presses are covered as well.
        const int channel = 2 + i % 15;
        const int note = 30 + (i * 7) % 60;
        rig.on (channel, note);
        if (i % 3 == 0)
            rig.off (channel, note);
        ASSERT_LE (rig.synth.startedNotes.size(), 8u);
    }

    EXPECT_EQ (rig.synth.startedNotes.capacity(), capacity);
}

TEST (MPESynth, ControllerOneSetsEveryVoicesTimbre)
{
    struct Case { int value; int timbre; float signedTimbre; };
    // The 7-bit value is scaled in two halves so that 64 is the exact centre. Below it, 32 * 128 =
    // 4096. Above it, 63 steps span 8191: 96 gives 8192 + 32 * 8191 / 63, cut to 12352, and its
    // signed value is 4160 / 8191 = 0.507874.
    const Case cases[] = {
        { 0,   0,     -1.0f },
        { 32,  4096,  -0.5f },
        { 64,  8192,   0.0f },
        { 96,  12352,  0.507874f },
        { 127, 16383,  1.0f },
    };

    Rig<> rig (3, 3, false);
    rig.on (2, 60);                                 // one active voice, two idle ones

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        juce::MidiBuffer midi;
        // Sent on channel 7 while the only note sounds on channel 2: the controller applies
        // whatever channel it arrives on.
        midi.addEvent (juce::MidiMessage::controllerEvent (7, 1, c.value), 0);
        juce::AudioBuffer<float> out (2, 32);
        rig.synth.renderNextBlock (out, midi, 0, 32);

        // Idle voices are checked too, since they must hold the new timbre as well as the sounding
        // one.
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (rig.voice (i).currentNote.timbre.as14BitInt(), c.timbre);
            EXPECT_NEAR (MPESynthVoiceBase::toSignedValue (rig.voice (i).currentNote.timbre), c.signedTimbre, 1.0e-6f);
        }
    }

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (rig.voice (i).timbreChanges, 5);

    // Other controllers leave the timbre alone.
    rig.synth.handleController (2, 74, 0);
    EXPECT_EQ (rig.voice (0).timbreChanges, 5);
}

// Note callbacks take the voice lock while the instrument holds its own. Asking the instrument to
// release notes with the voice lock held would take the two in the opposite order, and two threads
// could then block each other for good.
TEST (MPESynth, LockOrder)
{
    // Controller 1 writes the voices under the voice lock.
    {
        Rig<> rig (1, 1, false);
        rig.voice (0).lockToProbe = &rig.synth.voicesLock;
        rig.synth.handleController (1, 1, 100);
        EXPECT_TRUE (rig.voice (0).lockHeldDuringTimbre);
    }

    // The instrument's release of its notes (under the instrument's lock) never
    // runs while the voice lock is held, on any path that asks for it.
    struct ReleaseProbe : public juce::MPEInstrument::Listener
    {
        void noteReleased (juce::MPENote) override
        {
            ++releases;
            // The callback runs on the thread that called the path, so a voice lock still held by
            // that path shows up as held to the probe thread.
            if (isHeldElsewhere (*lock))
                ++releasesUnderVoiceLock;
        }
        const juce::CriticalSection* lock = nullptr;
        int releases = 0, releasesUnderVoiceLock = 0;
    };

    struct Path { const char* name; std::function<void (MPESynth&)> run; };
    // The rig already runs at 48000, so the second path covers a call that changes nothing about
    // the rate but must still release the notes.
    const Path paths[] = {
        { "turnOffAllVoices",                            [] (MPESynth& s) { s.turnOffAllVoices (true); } },
        { "setCurrentPlaybackSampleRate, same rate",     [] (MPESynth& s) { s.setCurrentPlaybackSampleRate (48000.0); } },
        { "setCurrentPlaybackSampleRate, new rate",      [] (MPESynth& s) { s.setCurrentPlaybackSampleRate (96000.0); } },
    };

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.name);
        Rig<> rig (2, 2, false);
        ReleaseProbe probe;
        probe.lock = &rig.synth.voicesLock;
        rig.instrument.addListener (&probe);
        rig.on (2, 60);
        rig.on (3, 64);

        path.run (rig.synth);

        // Both held notes must really be released here, or the zero expected next would prove
        // nothing.
        EXPECT_EQ (probe.releases, 2);
        EXPECT_EQ (probe.releasesUnderVoiceLock, 0);
        // The probe is destroyed before the rig, so it has to leave the instrument's listener list
        // first.
        rig.instrument.removeListener (&probe);
    }
}

TEST (MPESynth, SampleRateReachesEveryVoice)
{
    Rig<> rig (3, 3, false);
    rig.synth.addVoice (new TestVoice());
    EXPECT_EQ (rig.voice (3).currentSampleRate, 48000.0);   // a new voice takes the current rate

    rig.synth.setCurrentPlaybackSampleRate (88200.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (rig.voice (i).currentSampleRate, 88200.0);

    EXPECT_EQ (rig.synth.getVoice (4), nullptr);
    EXPECT_EQ (rig.synth.getVoice (-1), nullptr);
}

// A synthesiser that goes before its instrument stops listening to it. The
// synthesiser lives on the heap, so a call into it after its deletion is a
// use-after-free that the AddressSanitizer run of this test reports; a
// subclass records every note event that reaches it, and a second listener
// shows that the instrument did go on sending.
TEST (MPESynth, AnInstrumentOutlivingItsSynthesiserDoesNotCallIt)
{
    // Kept outside the synthesiser, and declared before it in the test, so the counts can still be
    // read after its deletion.
    struct Calls { int whileAlive = 0, afterDeletion = 0; bool deleted = false; };

    struct RecordingSynth : MPESynth
    {
        RecordingSynth (juce::MPEInstrument& i, Calls& c) : MPESynth (i), calls (c) {}
        // Runs before the base class destructor, so an event arriving during the rest of the
        // destruction already counts as after deletion.
        ~RecordingSynth() override { calls.deleted = true; }
        // Records first, then forwards, so the synthesiser still handles the note as usual.
        void noteAdded (juce::MPENote n) override { record(); MPESynth::noteAdded (n); }
        void noteReleased (juce::MPENote n) override { record(); MPESynth::noteReleased (n); }
        void record() { ++(calls.deleted ? calls.afterDeletion : calls.whileAlive); }
        Calls& calls;
    };

    struct Recorder : juce::MPEInstrument::Listener
    {
        void noteAdded (juce::MPENote) override { ++events; }
        void noteReleased (juce::MPENote) override { ++events; }
        int events = 0;
    };

    juce::MPEInstrument instrument { juce::MPEZone (juce::MPEZone::Type::lower, 15) };
    Recorder recorder;
    instrument.addListener (&recorder);
    Calls calls;

    auto synth = std::make_unique<RecordingSynth> (instrument, calls);
    synth->addVoice (new TestVoice());
    instrument.noteOn (2, 60, juce::MPEValue::from7BitInt (100));
    instrument.noteOff (2, 60, juce::MPEValue::from7BitInt (64));
    // One press and one release; this shows that the recording works before the deletion is
    // tested.
    EXPECT_EQ (calls.whileAlive, 2);

    synth.reset();
    ASSERT_TRUE (calls.deleted);
    instrument.noteOn (2, 62, juce::MPEValue::from7BitInt (100));
    instrument.noteOff (2, 62, juce::MPEValue::from7BitInt (64));

    // Two events from each of the two notes. Without the second pair, a zero count below could
    // simply mean that nothing was sent.
    EXPECT_EQ (recorder.events, 4) << "the instrument went on sending";
    EXPECT_EQ (calls.afterDeletion, 0);
    instrument.removeListener (&recorder);
}
