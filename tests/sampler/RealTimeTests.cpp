/*
 * Checks that a sampler which is already set up takes notes, bends, pressure, releases and
 * rendering without one heap allocation. Three groups with different sequence and loop modes are
 * played by voices that each carry an enabled filter. Sounds, voices and buffers are built before
 * the second counter starts, so what it counts comes from the 50 rounds of playing.
 */
#include <gtest/gtest.h>

#include "sampler/MPESampler.h"
#include "support/AllocationCounter.h"
#include "support/SamplerFixture.h"
#include "support/WavFixture.h"

using PlinkoraTest::makeNote;

TEST (SamplerRealTime, NoteStartsStopsExpressionAndRenderingDoNotAllocate)
{
    {
        // Without this check, a counter that sees nothing would let the zero at the end pass. The
        // inner scope ends it before the measured part.
        PlinkoraTest::ScopedAllocationCounter counter;
        std::vector<int> v (10);
        ASSERT_GT (counter.getCount(), 0);      // the counter sees allocations
    }

    PlinkoraTest::SampleMaker samples;
    juce::MPEInstrument instrument { juce::MPEZone (juce::MPEZone::Type::lower, 15) };
    MPESampler sampler (instrument);

    const auto addGroup = [&] (int sequenceMode, int loopMode, int numSamples)
    {
        auto sound = PlinkoraTest::makeSound (loopMode, 0.05f);
        sound->sequenceMode = sequenceMode;
        for (int i = 0; i < numSamples; ++i)
            sound->samples.push_back (samples.make (PlinkoraTest::makeSine (2, 3000, 300.0 + 50.0 * i, 44100.0), 44100.0,
                                                    440.0, 1.0f, 500, 2500, -1));
        auto group = std::make_shared<MPESamplerGroup>();
        group->sounds.push_back (sound);
        sampler.groups.push_back (group);
    };

    addGroup (MPESamplerSound::roundRobin, MPESamplerSound::forward, 2);
    addGroup (MPESamplerSound::always, MPESamplerSound::pingPong, 10);     // more samples than a voice first reserves
    addGroup (MPESamplerSound::randomNoRepeat, MPESamplerSound::noteOff, 2);

    for (int i = 0; i < 8; ++i)
    {
        auto* voice = new MPESamplerVoice (88200.0, 512, 2);
        auto filter = std::make_shared<Ondara::StateVariableFilter<float>>();
        filter->setup (88200.0, 512, 2, 2);
        filter->enabled = 1;
        voice->effects = { filter };
        sampler.addVoice (voice);
    }

    // Odd rounds leave their notes unreleased, 25 in total, so held notes can outnumber the six
    // voices allowed and stealing is measured too.
    sampler.maxVoices = 6;
    sampler.shouldStealVoices = true;
    sampler.setCurrentPlaybackSampleRate (88200.0);

    juce::MidiBuffer controller;
    controller.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 17);
    juce::AudioBuffer<float> out (2, 512);

    PlinkoraTest::ScopedAllocationCounter counter;

    for (int round = 0; round < 50; ++round)
    {
        // Over the rounds the second argument climbs from 1000 to 15700, inside the 14-bit range,
        // and the last one cycles through 2 to 16.
        const auto note = makeNote (40 + round % 30, 1000 + 300 * round, 0.0, 2 + round % 15);
        sampler.noteAdded (note);

        auto bent = note;
        bent.totalPitchbendInSemitones = 1.5;
        bent.pressure = juce::MPEValue::from14BitInt (9000);
        sampler.notePitchbendChanged (bent);
        sampler.notePressureChanged (bent);

        out.clear();
        sampler.renderNextBlock (out, controller, 0, 512);

        if (round % 2 == 0)
            sampler.noteReleased (note);

        sampler.renderNextBlock (out, juce::MidiBuffer(), 0, 512);
    }

    EXPECT_EQ (counter.getCount(), 0);
}
