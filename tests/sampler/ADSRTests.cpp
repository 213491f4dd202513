#include <gtest/gtest.h>

#include "sampler/ADSR.h"

#include <vector>

namespace
{
    ADSR makeEnvelope (double sampleRate, float attack, float decay, float sustain, float release)
    {
        ADSR env;
        env.setSampleRate (sampleRate);
        env.setParameters ({ attack, decay, sustain, release });
        return env;
    }

    std::vector<float> run (ADSR& env, int numSamples)
    {
        std::vector<float> out;
        for (int i = 0; i < numSamples; ++i)
            out.push_back (env.getNextSample());
        return out;
    }

    /** Samples until the envelope leaves the given stage (at most `limit`). */
    int samplesInStage (ADSR& env, int stage, int limit = 100000)
    {
        int n = 0;
        while (env.state == stage && n < limit)
        {
            env.getNextSample();
            ++n;
        }
        return n;
    }
}

// At 8 Hz every rate is a power of two, so each level is exact.
TEST (ADSR, ExactLevelsThroughEveryStage)
{
    auto env = makeEnvelope (8.0, 0.5f, 0.25f, 0.5f, 0.5f);

    EXPECT_EQ (run (env, 2), (std::vector<float> { 0.0f, 0.0f }));    // idle

    env.noteOn();
    EXPECT_EQ (env.state, ADSR::attack);
    EXPECT_EQ (run (env, 4), (std::vector<float> { 0.25f, 0.5f, 0.75f, 1.0f }));
    EXPECT_EQ (env.state, ADSR::decay);
    EXPECT_EQ (run (env, 2), (std::vector<float> { 0.75f, 0.5f }));
    EXPECT_EQ (env.state, ADSR::sustain);
    EXPECT_EQ (run (env, 3), (std::vector<float> { 0.5f, 0.5f, 0.5f }));

    env.noteOff();
    EXPECT_EQ (env.state, ADSR::release);
    EXPECT_EQ (run (env, 4), (std::vector<float> { 0.375f, 0.25f, 0.125f, 0.0f }));
    EXPECT_EQ (env.state, ADSR::idle);
    EXPECT_EQ (run (env, 2), (std::vector<float> { 0.0f, 0.0f }));
}

TEST (ADSR, ZeroLengthStages)
{
    struct Case { float attack, decay, sustain, release; int stateAfterNoteOn; float levelAfterNoteOn; };

    const Case cases[] = {
        { 0.0f, 0.0f, 0.5f, 0.5f, ADSR::sustain, 0.5f },    // straight to the sustain level
        { 0.0f, 0.5f, 0.5f, 0.5f, ADSR::decay,   1.0f },    // starts at 1, falls to sustain
        { 0.5f, 0.5f, 1.0f, 0.5f, ADSR::attack,  0.0f },    // sustain 1: never decays
    };

    for (const auto& c : cases)
    {
        auto env = makeEnvelope (8.0, c.attack, c.decay, c.sustain, c.release);
        env.noteOn();
        EXPECT_EQ (env.state, c.stateAfterNoteOn);
        EXPECT_EQ (env.envelopeValue, c.levelAfterNoteOn);
    }

    // Sustain 1: decay's rate is 0, not -1, so the attack goes straight to sustain.
    auto full = makeEnvelope (8.0, 0.5f, 0.5f, 1.0f, 0.5f);
    full.noteOn();
    run (full, 4);
    EXPECT_EQ (full.state, ADSR::sustain);

    // Release 0 drops to silence at once; a note-off while idle changes nothing.
    auto cut = makeEnvelope (8.0, 0.0f, 0.0f, 0.5f, 0.0f);
    cut.noteOn();
    cut.noteOff();
    EXPECT_EQ (cut.state, ADSR::idle);
    EXPECT_EQ (cut.envelopeValue, 0.0f);
    cut.noteOff();
    EXPECT_EQ (cut.state, ADSR::idle);
}

TEST (ADSR, RetriggerAndChangesWhileRunning)
{
    // A note-on during the release rises again from the present level.
    auto env = makeEnvelope (8.0, 0.5f, 0.25f, 0.5f, 0.5f);
    env.noteOn();
    run (env, 7);
    env.noteOff();
    run (env, 2);                                           // 0.25
    env.noteOn();
    EXPECT_EQ (run (env, 1).front(), 0.5f);

    // Sustain raised above the level during the decay: sustain at once.
    auto decaying = makeEnvelope (8.0, 0.0f, 1.0f, 0.0f, 0.5f);
    decaying.noteOn();
    run (decaying, 2);                                      // 0.75
    decaying.setParameters ({ 0.0f, 1.0f, 0.875f, 0.5f });
    EXPECT_EQ (decaying.state, ADSR::sustain);
    EXPECT_EQ (run (decaying, 1).front(), 0.875f);

    // A new release time during the release: level at note-off over the new time.
    auto releasing = makeEnvelope (8.0, 0.0f, 0.0f, 1.0f, 1.0f);
    releasing.noteOn();
    releasing.noteOff();                                    // from 1, 1/8 per sample
    run (releasing, 2);                                     // 0.75
    releasing.setParameters ({ 0.0f, 0.0f, 1.0f, 0.25f }); // 1 / (0.25 * 8) = 0.5 per sample
    EXPECT_EQ (run (releasing, 2), (std::vector<float> { 0.25f, 0.0f }));
    EXPECT_EQ (releasing.state, ADSR::idle);
}

TEST (ADSR, RatesFollowTheSampleRate)
{
    // The defaults (0.1 s attack) hold the rates of 44.1 kHz; at 88.2 kHz the
    // same settings must still take 0.1 s, so twice the samples.
    ADSR env;
    env.setSampleRate (88200.0);
    env.setParameters ({});                                 // unchanged settings
    env.noteOn();
    EXPECT_NEAR (samplesInStage (env, ADSR::attack), 8820, 1);

    // A rate change between notes, settings unchanged.
    auto changed = makeEnvelope (8.0, 0.5f, 0.25f, 0.5f, 0.5f);
    changed.setSampleRate (16.0);
    changed.setParameters ({ 0.5f, 0.25f, 0.5f, 0.5f });
    changed.noteOn();
    EXPECT_EQ (samplesInStage (changed, ADSR::attack), 8);
    EXPECT_EQ (samplesInStage (changed, ADSR::decay), 4);
    changed.noteOff();
    EXPECT_EQ (samplesInStage (changed, ADSR::release), 8);

    // A rate change during the release keeps the release's length in seconds.
    auto releasing = makeEnvelope (8.0, 0.0f, 0.0f, 1.0f, 1.0f);
    releasing.noteOn();
    releasing.noteOff();
    releasing.setSampleRate (16.0);
    EXPECT_EQ (samplesInStage (releasing, ADSR::release), 16);
}
