/*
 * Plays notes into an MPESampler set up in code and checks which voices start, with which sound,
 * pitch and level, and how they stop. Notes arrive in three ways: noteAdded is called directly
 * where only matching and voice allocation count, the instrument is driven where a note-off or
 * pitch bend matters, and a MIDI buffer is rendered where timing inside a block counts. Each rig
 * serves one case, because active voices and started notes stay in its sampler.
 */
#include <gtest/gtest.h>

#include "sampler/MPESampler.h"
#include "support/SamplerFixture.h"
#include "support/WavFixture.h"

using PlinkoraTest::makeNote;

namespace
{
    struct SamplerRig
    {
        SamplerRig (int numVoices, int maxVoices, bool steal)
        {
            for (int i = 0; i < numVoices; ++i)
                sampler.addVoice (new MPESamplerVoice (88200.0, 512, 2));
            sampler.maxVoices = maxVoices;
            sampler.shouldStealVoices = steal;
            sampler.setCurrentPlaybackSampleRate (88200.0);
        }

        /** A sound over [minNote, maxNote) and (minVelocity, maxVelocity] with one sample. */
        std::shared_ptr<MPESamplerSound> addSound (int group, int minNote, int maxNote,
                                                   float minVelocity = 0.0f, float maxVelocity = 1.0f)
        {
            while ((int) sampler.groups.size() <= group)
                sampler.groups.push_back (std::make_shared<MPESamplerGroup>());

            auto sound = PlinkoraTest::makeSound (MPESamplerSound::forward);
            sound->minNote = minNote;
            sound->maxNote = maxNote;
            sound->minVelocity = minVelocity;
            sound->maxVelocity = maxVelocity;
            // The release tells the sounds of one group apart: 0.5 for the first, 0.625 for the
            // second. The count restarts in each group, so the first sounds of two groups share
            // 0.5.
            sound->adsr.release = 0.5f + 0.125f * (float) sampler.groups[(size_t) group]->sounds.size();
            sound->samples.push_back (samples.make (PlinkoraTest::makeSine (1, 2000, 440.0, 44100.0), 44100.0));
            sampler.groups[(size_t) group]->sounds.push_back (sound);
            return sound;
        }

        // The cast is unchecked and holds because the constructor adds nothing but MPESamplerVoice
        // objects.
        MPESamplerVoice& voice (int i) { return *static_cast<MPESamplerVoice*> (sampler.getVoice (i)); }

        int numActive()
        {
            int n = 0;
            for (int i = 0; i < sampler.getNumVoices(); ++i)
                n += voice (i).isActive() ? 1 : 0;
            return n;
        }

        // The order of these members matters: the sampler is built on the instrument, so the
        // instrument comes before it and is destroyed after it. The sample maker, declared first,
        // goes last.
        PlinkoraTest::SampleMaker samples;
        juce::MPEInstrument instrument { juce::MPEZone (juce::MPEZone::Type::lower, 15) };
        MPESampler sampler { instrument };
    };
}

TEST (MPESampler, KeyAndVelocityZones)
{
    struct Case { const char* name; int minNote, maxNote; float minVelocity, maxVelocity; int note, velocity14; bool matches; };
    // Velocities are 14-bit: 64 becomes 8192, and 8192 / 16383 is just above 0.5, so it falls
    // outside (0, 0.5] and inside (0.5, 1]. Two adjoining zones therefore never both take a note.
    // The open lower end also shuts out velocity 0.
    const Case cases[] = {
        { "lowest note of the zone",        60, 72, 0.0f, 1.0f, 60, 16383, true },
        { "last note below the upper end",  60, 72, 0.0f, 1.0f, 71, 16383, true },
        { "upper end is outside",           60, 72, 0.0f, 1.0f, 72, 16383, false },
        { "below the zone",                 60, 72, 0.0f, 1.0f, 59, 16383, false },
        { "velocity 64 is above 0.5",        0, 128, 0.0f, 0.5f, 60, 8192, false },
        { "velocity 64 in (0.5, 1]",         0, 128, 0.5f, 1.0f, 60, 8192, true },
        { "velocity 127 reaches 1.0",        0, 128, 0.5f, 1.0f, 60, 16383, true },
        { "velocity 0 never matches",        0, 128, 0.0f, 1.0f, 60, 0, false },
        { "an empty zone",                  60, 60, 0.0f, 1.0f, 60, 16383, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SamplerRig rig (2, 2, false);
        auto sound = rig.addSound (0, c.minNote, c.maxNote, c.minVelocity, c.maxVelocity);
        rig.sampler.noteAdded (makeNote (c.note, c.velocity14));

        EXPECT_EQ (rig.numActive(), c.matches ? 1 : 0);
        EXPECT_EQ (rig.sampler.startedNotes.size(), c.matches ? 1u : 0u);
        if (c.matches)
            EXPECT_EQ (rig.voice (0).sound, sound);
    }
}

TEST (MPESampler, LayersStartInGroupOrderAndStopWithTheirNote)
{
    SamplerRig rig (4, 4, false);
    auto first = rig.addSound (0, 0, 128);
    auto second = rig.addSound (1, 0, 128);
    rig.addSound (1, 80, 90);                   // does not cover the note
    // Both sounds are the first of their group and would share a release of 0.5, so this sets them
    // apart for the envelope check below.
    second->adsr.release = 2.0f;

    rig.instrument.noteOn (2, 60, juce::MPEValue::from7BitInt (100));
    ASSERT_EQ (rig.numActive(), 2);
    EXPECT_EQ (rig.voice (0).sound, first);
    EXPECT_EQ (rig.voice (1).sound, second);

    // Each voice took its own sound's envelope settings.
    EXPECT_EQ (rig.voice (0).envelopes[0].getParameters().release, first->adsr.release);
    EXPECT_EQ (rig.voice (1).envelopes[0].getParameters().release, 2.0f);

    // The voices stay active through their release, but startedNotes is emptied at once: its
    // entries go with the note-off, not with the end of the sound.
    rig.instrument.noteOff (2, 60, juce::MPEValue::from7BitInt (64));
    EXPECT_TRUE (rig.voice (0).isPlayingButReleased());
    EXPECT_TRUE (rig.voice (1).isPlayingButReleased());
    EXPECT_EQ (rig.voice (0).playState, 2);
    EXPECT_EQ (rig.voice (1).playState, 2);
    EXPECT_EQ (rig.voice (1).envelopes[0].state, ADSR::release);
    EXPECT_TRUE (rig.sampler.startedNotes.empty());
}

TEST (MPESampler, MoreMatchesThanVoices)
{
    {
        SCOPED_TRACE ("stealing off: the third sound is dropped");
        // A third voice exists but lies beyond maxVoices = 2, so it is the cap, not a lack of
        // voices, that drops the third sound.
        SamplerRig rig (3, 2, false);
        auto a = rig.addSound (0, 0, 128);
        auto b = rig.addSound (1, 0, 128);
        rig.addSound (2, 0, 128);
        rig.sampler.noteAdded (makeNote (60));
        EXPECT_EQ (rig.voice (0).sound, a);
        EXPECT_EQ (rig.voice (1).sound, b);
        EXPECT_FALSE (rig.voice (2).isActive());
        EXPECT_EQ (rig.sampler.startedNotes.size(), 2u);
    }
    {
        SCOPED_TRACE ("one voice, stealing on: the second sound takes the first one's voice");
        SamplerRig rig (1, 1, true);
        rig.addSound (0, 0, 128);
        auto b = rig.addSound (1, 0, 128);
        // Both sounds match the same note, so the second start takes the only voice from the
        // first. The first one's entry must leave startedNotes too, or the size below would be 2.
        rig.sampler.noteAdded (makeNote (60));
        EXPECT_EQ (rig.voice (0).sound, b);
        EXPECT_EQ (rig.voice (0).noteOnTime, 1u);
        EXPECT_EQ (rig.sampler.startedNotes.size(), 1u);
    }
    {
        SCOPED_TRACE ("no groups: nothing starts");
        SamplerRig rig (2, 2, true);
        rig.sampler.noteAdded (makeNote (60));
        EXPECT_EQ (rig.numActive(), 0);
    }
}

TEST (MPESampler, PitchBendBeforeTheNoteIsHeardFromItsStart)
{
    SamplerRig rig (1, 1, false);
    rig.addSound (0, 0, 128);

    juce::MPEZoneLayout layout;
    layout.setLowerZone (15, 2);                // 2 semitones of per-note bend
    // The layout is set before the bend and the note because setting one discards the notes being
    // played.
    rig.instrument.setZoneLayout (layout);

    // The instrument remembers the bend for channel 2 and the note starts with it: a full bend
    // over 2 semitones gives 440 * 2^(2/12), about 493.88 Hz, with no glide up from 440.
    rig.instrument.pitchbend (2, juce::MPEValue::maxValue());
    rig.instrument.noteOn (2, 69, juce::MPEValue::from7BitInt (100));

    auto& v = rig.voice (0);
    ASSERT_TRUE (v.isActive());
    EXPECT_DOUBLE_EQ (v.smoothedFrequency.getCurrentValue(), 440.0 * std::pow (2.0, 2.0 / 12.0));
    EXPECT_FALSE (v.smoothedFrequency.isSmoothing());

    // A bend during the note glides.
    rig.instrument.pitchbend (2, juce::MPEValue::centreValue());
    EXPECT_TRUE (v.smoothedFrequency.isSmoothing());
    EXPECT_DOUBLE_EQ (v.smoothedFrequency.getTargetValue(), 440.0);
}

TEST (MPESampler, RendersNotesFromTheMidiStream)
{
    SamplerRig rig (4, 4, true);
    rig.addSound (0, 0, 128);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (2, 69, (juce::uint8) 127), 100);
    juce::AudioBuffer<float> out (2, 512);
    // A new AudioBuffer is not zeroed, and the silence check below reads the samples before the
    // note.
    out.clear();
    rig.sampler.renderNextBlock (out, midi, 0, 512);

    // The note-on stands at sample 100, so the 100 samples before it must be exactly zero and the
    // other 412 carry the sound.
    EXPECT_EQ (out.getMagnitude (0, 0, 100), 0.0f);
    EXPECT_GT (out.getMagnitude (0, 100, 412), 0.4f);
    EXPECT_EQ (rig.numActive(), 1);
}
