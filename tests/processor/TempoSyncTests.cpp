/*
 * Feeds TempoSync fixed tempos and host positions and checks the times, frequencies, phases and
 * positions it derives. Where a transport is involved, a test sets the fake play head, hands it to
 * followTransport as one block, then reads the result. Tempo and position carry over from call to
 * call, so the order of the blocks within a test matters.
 */
#include <gtest/gtest.h>

#include "processor/TempoSync.h"

using namespace juce;

namespace
{
    /** A host play head reporting a fixed position. */
    struct HostPlayHead : public AudioPlayHead
    {
        Optional<PositionInfo> getPosition() const override { return info; }
        Optional<PositionInfo> info;

        void set (bool playing, int64 samples, Optional<double> bpm = 120.0)
        {
            // Built afresh on each call, so nothing from an earlier position, such as its tempo,
            // lingers.
            PositionInfo p;
            p.setIsPlaying (playing);
            p.setTimeInSamples (samples);
            p.setBpm (bpm);
            info = p;
        }
    };
}

TEST (TempoSync, SyncTimesAt120Bpm)
{
    // The index is a float so that the table can hold 2.5 and NaN.
    struct Case { float index; double ms; };
    const Case cases[] = { { 0, 1000.0 / 24.0 }, { 1, 62.5 }, { 2, 250.0 / 3.0 }, { 3, 93.75 }, { 4, 125.0 },
                           { 5, 500.0 / 3.0 }, { 6, 187.5 }, { 7, 250.0 }, { 8, 1000.0 / 3.0 }, { 9, 375.0 },
                           { 10, 500.0 }, { 11, 2000.0 / 3.0 }, { 12, 750.0 }, { 13, 1000.0 }, { 14, 1500.0 },
                           { 15, 2000.0 }, { 16, 4000.0 }, { 17, 8000.0 }, { 18, 16000.0 }, { 19, 32000.0 },
                           { 20, 64000.0 },
                           // anything that is not an exact index gives the first value
                           { 2.5f, 1000.0 / 24.0 }, { 21, 1000.0 / 24.0 }, { -1, 1000.0 / 24.0 },
                           { std::numeric_limits<float>::quiet_NaN(), 1000.0 / 24.0 } };

    for (auto c : cases)
        EXPECT_NEAR (TempoSync::calculateSyncTime (120.0, c.index), c.ms, 1.0e-9) << c.index;

    // Before any transport is followed the tempo is 120 bpm: index 10 lasts 500 ms, hence 2 Hz.
    TempoSync sync;
    EXPECT_DOUBLE_EQ (sync.getSyncedFrequency (10.0f), 2.0);
    EXPECT_NEAR (sync.getSyncedFrequency (0.0f), 24.0, 1.0e-9);
}

TEST (TempoSync, PhaseFollowsTheHostPosition)
{
    HostPlayHead head;
    TempoSync sync;

    head.set (true, 36000);
    sync.followTransport (&head, 512);
    ASSERT_TRUE (sync.getSyncedPhase (10.0f, 48000.0).has_value());
    EXPECT_FLOAT_EQ (*sync.getSyncedPhase (10.0f, 48000.0), 0.5f); // 1/4 at 120 bpm = 24000 samples

    // A count-in's negative position wraps into 0..1.
    head.set (true, -6000);
    sync.followTransport (&head, 512);
    EXPECT_FLOAT_EQ (*sync.getSyncedPhase (10.0f, 48000.0), 0.75f);

    // A fractional period: the exact remainder keeps the phase on the beat after a long time.
    head.set (true, 0);
    sync.followTransport (&head, 512);
    // With the period rounded down to 1837, the position 367500000 would be 100000 samples off the
    // beat, a phase of about 0.44 instead of 0.
    const double period = TempoSync::calculateSyncTime (120.0, 0.0f) / 1000.0 * 44100.0; // 1837.5 samples
    head.set (true, (int64) (period * 2.0 * 100000.0));                                  // 100000 periods later
    sync.followTransport (&head, 512);
    EXPECT_NEAR (*sync.getSyncedPhase (0.0f, 44100.0), 0.0f, 1.0e-6f);

    // Stopped: no phase is imposed.
    head.set (false, 36000);
    sync.followTransport (&head, 512);
    EXPECT_FALSE (sync.getSyncedPhase (10.0f, 48000.0).has_value());
}

TEST (TempoSync, SmallPositionJumpsCountAsSeamlessWhilePlaying)
{
    HostPlayHead head;
    TempoSync sync;

    head.set (true, 9728);
    sync.followTransport (&head, 512); // this block ends at 10240

    // 29 samples past the expected 10240: the expected position is kept, not the host's.
    head.set (true, 10269);
    sync.followTransport (&head, 512);
    EXPECT_EQ (sync.position, 10240);

    // The host reports 10783. The expected position runs on from the kept 10240 to 10752, so this
    // is a jump of 31 and the host's position is taken. Counted from the host's 10269 it would be
    // only 2 off.
    head.set (true, 10270 + 512 - 29 + 30);
    sync.followTransport (&head, 512);
    EXPECT_EQ (sync.position, 10270 + 512 + 1);

    // Only 5 samples from the expected 11295, but while stopped the host's position is taken as it
    // is.
    head.set (false, 11300);
    sync.followTransport (&head, 512);
    EXPECT_EQ (sync.position, 11300);
}

TEST (TempoSync, MissingTempoKeepsTheLastKnownTempo)
{
    HostPlayHead head;
    TempoSync sync;

    sync.followTransport (nullptr, 256);
    EXPECT_EQ (sync.bpm, 120.0);
    EXPECT_FALSE (sync.isPlaying);

    head.set (true, 0, 90.0);
    sync.followTransport (&head, 256);
    EXPECT_EQ (sync.bpm, 90.0);

    // Leaving the argument out would report 120 bpm instead.
    head.set (true, 256, {}); // a position without a tempo
    sync.followTransport (&head, 256);
    EXPECT_EQ (sync.bpm, 90.0);
    EXPECT_TRUE (sync.getSyncedPhase (10.0f, 48000.0).has_value());

    head.info = {}; // a play head that reports nothing
    sync.followTransport (&head, 256);
    EXPECT_EQ (sync.bpm, 90.0);
    EXPECT_FALSE (sync.isPlaying);
}
