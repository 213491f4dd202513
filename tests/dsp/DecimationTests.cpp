/*
 * Checks the decimator in two halves: when it takes a new sample to hold, and how its low-pass
 * filters before and after the hold are blended in. The hold tests run a rising ramp through
 * HoldFixture, so each output value names the input sample it was taken from, and capturePositions
 * reads the pattern back. The filter tests keep the rate at or above the sample rate, which makes
 * the hold one sample long, and compare the output with separately run JUCE filters. Parameters
 * that ramp are given silence to settle in before anything is compared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/DspTestSupport.h"

namespace
{
using PlinkoraTest::TestSignal;
using PlinkoraTest::makeConstantSource;
using SourceList = std::vector<std::shared_ptr<Ondara::ModulationSource<float>>>;

/** A decimation set up as the processor does (rate range 40..96000), whose rate
    starts at the given value instead of ramping there from 48 kHz, so that the hold
    pattern can be seen from the first sample after setup. */
struct HoldFixture
{
    HoldFixture (double sampleRate, float rate, int numChannels = 2)
        : sampleRate (sampleRate), numChannels (numChannels)
    {
        // The effect's setup comes first and the rate is set up again after it, because setup
        // leaves the rate at its own default. A test that calls setup once more has to call
        // startRateAt again too.
        decimation.setup (sampleRate, 1024, numChannels, 2);
        startRateAt (rate);
    }

    void startRateAt (float rate)
    {
        // A ramp time of 0 puts the rate at its value from the first sample on.
        decimation.rate.setup (sampleRate, numChannels, rate, 0.0f, 2, 1.0f);
        decimation.rate.minValue = 40.0f;
        decimation.rate.maxValue = 96000.0f;
    }

    /** Runs a signal whose sample i is (i + 1) * (channel + 1) and returns the output. */
    TestSignal run (int numSamples)
    {
        TestSignal signal (numChannels, numSamples);
        signal.fill ([] (int c, int i) { return (float) ((i + 1) * (c + 1)); });
        // Blocks stay within the 1024 samples given to setup: 9600 samples make nine full blocks
        // and one of 384. The hold carries on across the block edges.
        for (int start = 0; start < numSamples; start += 1024)
        {
            auto view = signal.view (start, juce::jmin (1024, numSamples - start));
            decimation.processAudio (view);
        }
        return signal;
    }

    double sampleRate;
    int numChannels;
    Ondara::Decimation<float> decimation;
};

/** 1-based positions at which channel 0 took a new sample. */
std::vector<int> capturePositions (const TestSignal& out)
{
    std::vector<int> positions;
    // The ramp starts at 1, so 0 can only be the held value of a fresh setup and is not counted as
    // a capture.
    float previous = 0.0f;
    for (size_t i = 0; i < out.data[0].size(); ++i)
    {
        if (out.data[0][i] != previous)
        {
            // Sample i of channel 0 has the value i + 1, so a captured value equals its own
            // 1-based position.
            EXPECT_EQ (out.data[0][i], (float) (i + 1)) << "held a sample other than the current one";
            positions.push_back ((int) i + 1);
            previous = out.data[0][i];
        }
    }
    return positions;
}

struct HoldCase
{
    double sampleRate;
    float rate;
    std::vector<int> firstCaptures;
};

class DecimationHold : public ::testing::TestWithParam<HoldCase> {};

// With L = sample rate / rate, at least 1, capture k falls on k * L rounded up. For L = 3.333 the
// multiples 3.33, 6.67, 10 and 13.33 give 4, 7, 10 and 14. Restarting the count at 0 after each
// capture would lose the fraction and give 4, 8, 12 instead.
INSTANTIATE_TEST_SUITE_P (Cases, DecimationHold, ::testing::Values (
    HoldCase { 96000.0, 96000.0f, { 1, 2, 3, 4, 5 } },              // L = 1: every sample
    HoldCase { 48000.0, 96000.0f, { 1, 2, 3, 4, 5 } },              // L never drops below 1
    HoldCase { 96000.0, 28800.0f, { 4, 7, 10, 14, 17, 20, 24 } },   // L = 3.333
    HoldCase { 96000.0, 44100.0f, { 3, 5, 7, 9, 11, 14 } },         // L = 2.177
    HoldCase { 96000.0, 40.0f,    { 2400, 4800, 7200 } },           // L = 2400
    HoldCase { 44100.0, 40.0f,    { 1103, 2205, 3308 } }));         // L = 1102.5

TEST_P (DecimationHold, CapturesEveryLthSampleCarryingTheFraction)
{
    const auto c = GetParam();
    HoldFixture fixture (c.sampleRate, c.rate);
    const int numSamples = 9600;
    const auto out = fixture.run (numSamples);
    const auto positions = capturePositions (out);

    ASSERT_GE (positions.size(), c.firstCaptures.size());
    EXPECT_EQ (std::vector<int> (positions.begin(), positions.begin() + (long) c.firstCaptures.size()), c.firstCaptures);

    const auto holdLength = std::max (1.0, c.sampleRate / c.rate);
    // The carried fraction makes intervals switch between the two whole numbers around L, such as
    // 3 and 4 for 3.333. The total then shows that their mix is right: 9600 / 3.333 is 2880
    // captures, give or take one.
    for (size_t k = 1; k < positions.size(); ++k)
    {
        const auto interval = positions[k] - positions[k - 1];
        ASSERT_TRUE (interval == (int) std::floor (holdLength) || interval == (int) std::ceil (holdLength)) << interval;
    }
    EXPECT_NEAR ((double) positions.size(), numSamples / holdLength, 1.0);

    // Before the first capture the held value of a fresh setup, 0, comes out; every
    // channel is held at the same moments.
    EXPECT_EQ (out.data[0][0], positions[0] == 1 ? 1.0f : 0.0f);
    // Channel 1 carries twice the ramp of channel 0, so the factor of 2 holds at every sample only
    // if both channels capture together.
    for (size_t i = 0; i < (size_t) numSamples; ++i)
        ASSERT_EQ (out.data[1][i], 2.0f * out.data[0][i]) << i;
}

TEST (Decimation, HeldSamplesSurviveANewSetup)
{
    HoldFixture fixture (96000.0, 40.0f);
    fixture.run (3000);   // holds input sample 2400 (value 2400 and 4800)

    // The held samples outlive this call but the position within the hold does not. 600 samples
    // have passed since the last capture; were they carried over, the next one would come at
    // sample 1800 of the new run and the last two checks would see 1800 and 3600.
    fixture.decimation.setup (96000.0, 1024, 2, 2);
    fixture.startRateAt (40.0f);
    const auto out = fixture.run (2400);

    EXPECT_EQ (out.data[0][0], 2400.0f);
    EXPECT_EQ (out.data[1][2398], 4800.0f);
    EXPECT_EQ (out.data[0][2399], 2400.0f);   // the first capture of the new setup: input 2400 again
}

struct FilterCase
{
    const char* name;
    double sampleRate;
    float rate, pre, post;
    float preCutoff, postCutoff;
};

// Lets GoogleTest print a case by its name instead of as raw bytes. It has to stay in the
// namespace of FilterCase to be found.
std::ostream& operator<< (std::ostream& os, const FilterCase& c) { return os << c.name; }

class DecimationFilters : public ::testing::TestWithParam<FilterCase> {};

// With a hold of one sample, the output is the input blended with a low-pass at
// 0.4 x rate (capped below Nyquist) before the hold, and with one at 0.9 x that after it.
INSTANTIATE_TEST_SUITE_P (Cases, DecimationFilters, ::testing::Values (
    FilterCase { "preOnly",       96000.0, 96000.0f, 1.0f, 0.0f, 38400.0f, 34560.0f },
    FilterCase { "postOnly",      96000.0, 96000.0f, 0.0f, 1.0f, 38400.0f, 34560.0f },
    FilterCase { "halfShares",    96000.0, 96000.0f, 0.5f, 0.5f, 38400.0f, 34560.0f },
    FilterCase { "bothAt44100",   44100.0, 44100.0f, 1.0f, 1.0f, 17640.0f, 15876.0f },
    FilterCase { "cappedCutoff",  44100.0, 96000.0f, 1.0f, 1.0f, 22049.0f, 19844.1f },
    FilterCase { "noFilters",     96000.0, 96000.0f, 0.0f, 0.0f, 38400.0f, 34560.0f }));

TEST_P (DecimationFilters, BlendsLowPassesBeforeAndAfterTheHold)
{
    const auto c = GetParam();
    Ondara::Decimation<float> decimation;
    decimation.setup (c.sampleRate, 1024, 1, 2);
    decimation.rate.minValue = 40.0f;
    decimation.rate.maxValue = 96000.0f;
    decimation.rate.setParameterValue (c.rate, { 0.0f, 0.0f });
    decimation.setFilterParameters (c.pre, { 0.0f, 0.0f }, { nullptr, nullptr }, c.post, { 0.0f, 0.0f }, { nullptr, nullptr });
    // Being silent, this run also leaves both filters at zero, the state in which the fresh
    // references below start.
    PlinkoraTest::runSilence (decimation, 1, 12288);   // past the 0.1 s share ramps

    juce::dsp::StateVariableTPTFilter<float> before, after;
    for (auto* filter : { &before, &after })
        filter->prepare ({ c.sampleRate, 1024, 1 });
    before.setCutoffFrequency (c.preCutoff);
    after.setCutoffFrequency (c.postCutoff);

    TestSignal signal (1, 2048);
    signal.fill ([] (int, int i) { return (float) (std::sin (i * 1.9) * 0.6 + std::sin (i * 0.05) * 0.3); });
    // Copied before processing, because the effect overwrites the signal in place.
    const auto input = signal.data[0];
    auto view = signal.view();
    decimation.processAudio (view);

    for (size_t i = 0; i < input.size(); ++i)
    {
        // The second reference filter is fed the blended result of the first, not the input, in
        // the same order as the effect. With both shares at 0.5, held is half input and half
        // low-passed input, and half of that is then filtered again.
        const auto held = input[i] * (1.0f - c.pre) + before.processSample (0, input[i]) * c.pre;
        const auto expected = held * (1.0f - c.post) + after.processSample (0, held) * c.post;
        ASSERT_NEAR (signal[0][i], expected, 1.0e-5) << i;
    }
}

TEST (Decimation, FiltersKeepRunningWhileBlendedOut)
{
    // One round per filter, with the other one's share left at 0 so that a single reference
    // describes the output.
    for (const bool preShare : { true, false })
    {
        Ondara::Decimation<float> decimation;
        decimation.setup (96000.0, 1024, 1, 2);
        decimation.rate.maxValue = 96000.0f;
        decimation.rate.setParameterValue (96000.0f, { 0.0f, 0.0f });
        // Gives the rate time to arrive at 96000. Until the hold is one sample long, the first
        // 2000 outputs could not equal the input exactly.
        PlinkoraTest::runSilence (decimation, 1, 6144);

        juce::dsp::StateVariableTPTFilter<float> reference;
        reference.prepare ({ 96000.0, 1024, 1 });
        reference.setCutoffFrequency (preShare ? 38400.0f : 34560.0f);

        TestSignal signal (1, 16384);
        signal.fill ([] (int, int i) { return (float) std::sin (i * 2.3); });
        const auto input = signal.data[0];

        // Blended out for 2000 samples, then ramped in over the next 9600.
        auto first = signal.view (0, 2000);
        decimation.processAudio (first);
        const float share = 1.0f;
        decimation.setFilterParameters (preShare ? share : 0.0f, { 0.0f, 0.0f }, {},
                                        preShare ? 0.0f : share, { 0.0f, 0.0f }, {});
        auto rest = signal.view (2000);
        decimation.processAudio (rest);

        for (size_t i = 0; i < input.size(); ++i)
        {
            // The reference runs from sample 0, through the blended-out stretch as well, so that
            // it has the same history as a filter that never paused. Samples 2000 to 11599 are not
            // compared, as the share is still moving there.
            const auto filtered = reference.processSample (0, input[i]);
            if (i < 2000)
                ASSERT_EQ (signal[0][i], input[i]) << i;
            else if (i >= 2000 + 9600)
                ASSERT_NEAR (signal[0][i], filtered, 1.0e-5) << (preShare ? "pre " : "post ") << i;
        }
    }
}

TEST (Decimation, ShorterSourceListsLeaveLaterSlotsAlone)
{
    Ondara::Decimation<float> decimation;
    decimation.setup (96000.0, 1024, 1, 2);
    decimation.rate.maxValue = 96000.0f;
    decimation.rate.setParameterValue (96000.0f, { 0.0f, 0.0f });

    // A full first slot takes the pre-filter share to 1 through modulation alone.
    decimation.setFilterParameters (0.0f, { 1.0f, 0.0f }, { makeConstantSource (1.0f, 16384) }, 0.0f, { 0.0f, 0.0f }, {});
    // The empty source list must not detach the source given just before. If it did, the share
    // would fall back to its base of 0 and the unfiltered sine would come out.
    decimation.setFilterParameters (0.0f, { 1.0f, 0.0f }, {}, 0.0f, { 0.0f, 0.0f }, {});
    PlinkoraTest::runSilence (decimation, 1, 12288);

    juce::dsp::StateVariableTPTFilter<float> reference;
    reference.prepare ({ 96000.0, 1024, 1 });
    reference.setCutoffFrequency (38400.0f);

    TestSignal signal (1, 512);
    signal.fill ([] (int, int i) { return (float) std::sin (i * 2.3); });
    const auto input = signal.data[0];
    auto view = signal.view();
    decimation.processAudio (view);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (signal[0][i], reference.processSample (0, input[i]), 1.0e-5) << i;
}

TEST (Decimation, EmptyViewsAreLeftAlone)
{
    HoldFixture fixture (96000.0, 40.0f);
    Ondara::AudioBufferInfo<float> noChannels;
    noChannels.numSamples = 100;
    fixture.decimation.processAudio (noChannels);

    TestSignal signal (2, 8, 0.5f);
    auto empty = signal.view (0, 0);
    fixture.decimation.processAudio (empty);
    EXPECT_EQ (signal[0][0], 0.5f);
}
}
