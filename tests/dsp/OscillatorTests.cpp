/*
 * Pins down the samples of an oscillator whose phase runs in cycles from 0 to 1, and of a
 * modulator that stores such samples in a buffer, rescaled from -1..1 to 0..1. A read returns the
 * value at the current phase and then adds the increment and wraps, so the first sample belongs to
 * the starting phase. Phase and increment are set directly in many tests, which makes the expected
 * values easy to work out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <juce_core/juce_core.h>

#include "dsp/Ondara.h"

namespace
{
using Osc = Ondara::BasicOscillator<float>;

// The increment must be assigned after setup, which puts it back to 0.1; the waveform would
// survive either order.
Osc makeOscillator (int waveform, float increment, double sampleRate = 48000.0)
{
    Osc osc;
    osc.setup (sampleRate);
    osc.waveform = waveform;
    osc.increment = increment;
    return osc;
}

TEST (BasicOscillator, SetupRestartsPhaseAndIncrementButKeepsWaveform)
{
    Osc osc;
    osc.waveform = 0;
    osc.setup (48000.0);

    EXPECT_EQ (osc.getNextSample(), 0.0f);
    EXPECT_FLOAT_EQ (osc.phase, 0.1f);

    osc.waveform = 3;
    osc.phase = 0.6f;
    osc.increment = 0.3f;
    osc.setup (96000.0);
    EXPECT_EQ (osc.waveform, 3);
    EXPECT_EQ (osc.phase, 0.0f);
    EXPECT_FLOAT_EQ (osc.increment, 0.1f);

    // The increment is cycles per sample, using the rate of the latest setup: 1200 / 96000 =
    // 0.0125.
    osc.setFrequency (1200.0f);
    EXPECT_FLOAT_EQ (osc.increment, 0.0125f);
}

struct WaveCase
{
    int waveform;
    std::vector<float> expected;   // from phase 0 in quarter-cycle steps
};

class BasicOscillatorWaveforms : public ::testing::TestWithParam<WaveCase> {};

// The fifth value shows the wrap, since four steps of 0.25 bring the phase back to 0. Waveforms 0
// and 1 agree at these points. Numbers outside 0 to 4, here 5 and -1, give silence.
INSTANTIATE_TEST_SUITE_P (Shapes, BasicOscillatorWaveforms, ::testing::Values (
    WaveCase { 0,  { 0.0f, 1.0f, 0.0f, -1.0f, 0.0f } },
    WaveCase { 1,  { 0.0f, 1.0f, 0.0f, -1.0f, 0.0f } },
    WaveCase { 2,  { 1.0f, 1.0f, -1.0f, -1.0f, 1.0f } },
    WaveCase { 3,  { 0.0f, 0.5f, -1.0f, -0.5f, 0.0f } },
    WaveCase { 4,  { -1.0f, -0.5f, 0.0f, 0.5f, -1.0f } },
    WaveCase { 5,  { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    WaveCase { -1, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } }));

TEST_P (BasicOscillatorWaveforms, QuarterCycleValues)
{
    const auto& c = GetParam();
    auto osc = makeOscillator (c.waveform, 0.25f);

    for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_NEAR (osc.getNextSample(), c.expected[i], 1.0e-6) << "sample " << i;
}

// The upper half of the cycle starts at exactly 0.5. The zero increment leaves the phase there for
// the second oscillator.
TEST (BasicOscillator, HalfCyclePicksTheLowerBranch)
{
    auto square = makeOscillator (2, 0.0f);
    auto saw = makeOscillator (3, 0.0f);
    float phase = 0.5f;

    EXPECT_EQ (square.getNextSample (phase), -1.0f);
    EXPECT_EQ (saw.getNextSample (phase), -1.0f);
}

TEST (BasicOscillator, ExternalPhaseVariants)
{
    auto osc = makeOscillator (4, 0.25f);
    float external = 0.5f;

    // Own increment, caller's phase: the oscillator's own phase stays put.
    EXPECT_FLOAT_EQ (osc.getNextSample (external), 0.0f);
    EXPECT_FLOAT_EQ (external, 0.75f);
    EXPECT_EQ (osc.phase, 0.0f);

    // Explicit increment.
    EXPECT_FLOAT_EQ (osc.getNextSample (external, 0.5f, true), 0.5f);
    EXPECT_FLOAT_EQ (external, 0.25f);
}

TEST (BasicOscillator, LookupWithoutAdvanceStillMovesThePhaseOffset)
{
    auto osc = makeOscillator (1, 0.0f, 40.0);   // the offset's 0.1 s ramp is 4 samples
    osc.phaseOffset.setTargetValue (0.25f);
    float phase = 0.0f;

    // The offset grows by 0.0625 per read and moves before the lookup, so the first value is
    // already 4 * 0.0625 = 0.25. From the fourth read it rests at 0.25, the peak of waveform 1.
    // The increment 0.3 goes unused because the last argument is false.
    const float expected[] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f };
    for (const auto value : expected)
        EXPECT_NEAR (osc.getNextSample (phase, 0.3f, false), value, 1.0e-5);

    EXPECT_EQ (phase, 0.0f);
}

struct PhaseCase
{
    float phase, increment, expected;
};

class BasicOscillatorPhaseWrap : public ::testing::TestWithParam<PhaseCase> {};

// 0.75 + 2.5 = 3.25 keeps its fraction 0.25. Near 3.0e7 a float has no fractional bits left, so
// the wrapped phase is 0. Sums that are not finite must also give 0, or the phase would never
// recover.
INSTANTIATE_TEST_SUITE_P (Cases, BasicOscillatorPhaseWrap, ::testing::Values (
    PhaseCase { 0.75f, 2.5f, 0.25f },
    PhaseCase { 0.5f, 0.5f, 0.0f },
    PhaseCase { 0.9f, 0.05f, 0.95f },
    PhaseCase { 0.2f, -0.5f, -0.3f },                                     // no wrap below 0
    PhaseCase { 0.5f, 3.0e7f, 0.0f },                                     // past float's integers
    PhaseCase { 0.5f, 1.0e30f, 0.0f },
    PhaseCase { 0.5f, std::numeric_limits<float>::max(), 0.0f },
    PhaseCase { 0.5f, std::numeric_limits<float>::infinity(), 0.0f },     // restarts at 0
    PhaseCase { 0.5f, -std::numeric_limits<float>::infinity(), 0.0f },
    PhaseCase { 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.0f }));

TEST_P (BasicOscillatorPhaseWrap, WrapsInConstantTime)
{
    const auto c = GetParam();
    Osc osc;
    float phase = c.phase;
    osc.incrementPhase (phase, c.increment);
    EXPECT_FLOAT_EQ (phase, c.expected);
}

TEST (BasicOscillator, WrapEqualsRepeatedSubtractionOverTheWorkingRange)
{
    Osc osc;
    juce::Random random (7);

    for (int n = 0; n < 20000; ++n)
    {
        const auto start = random.nextFloat();
        const auto increment = n % 2 == 0 ? random.nextFloat() * 2.0f : random.nextFloat() * 5000.0f;

        // Subtracting 1 from a float of at least 1 is exact, so this loop is a true reference and
        // the results can be compared for equality. The fixed seed repeats the same 20000 pairs on
        // each run.
        float expected = start + increment;
        while (expected >= 1.0f)
            expected -= 1.0f;

        float phase = start;
        osc.incrementPhase (phase, increment);
        ASSERT_EQ (phase, expected) << start << " + " << increment;
    }
}

TEST (WaveModulator, FillsItsBufferWithValuesFromZeroToOne)
{
    Ondara::WaveModulator<float> lfo;
    lfo.oscillator.waveform = 2;
    lfo.setup (64, 48000.0);
    // Set after setup, which restarts the oscillator's increment. Sample 6 then sits near phase
    // 0.6, clear of the square's switch at 0.5.
    lfo.oscillator.increment = 0.1f;
    lfo.prepareModulationBuffer (64);

    for (size_t i = 0; i < 64; ++i)
        ASSERT_TRUE (lfo.getModulationSample ((int) i) == 1.0f || lfo.getModulationSample ((int) i) == 0.0f) << i;
    EXPECT_EQ (lfo.getModulationSample (0), 1.0f);
    EXPECT_EQ (lfo.getModulationSample (6), 0.0f);

    lfo.oscillator.waveform = 0;
    // This setup also restarts the phase: the sine begins at 0, stored as 0.5, and peaks at sample
    // 25, where the phase is 0.25.
    lfo.setup (64, 48000.0);
    EXPECT_EQ (lfo.oscillator.waveform, 0);
    lfo.oscillator.increment = 0.01f;
    lfo.prepareModulationBuffer (50);
    EXPECT_EQ (lfo.getModulationSample (0), 0.5f);
    EXPECT_NEAR (lfo.getModulationSample (25), 1.0f, 1.0e-6);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE (lfo.getModulationSample (i) >= 0.0f && lfo.getModulationSample (i) <= 1.0f);
}

TEST (WaveModulator, PhaseCarriesAcrossBlocksAndUnknownWaveformGivesHalf)
{
    Ondara::WaveModulator<float> lfo;
    lfo.oscillator.waveform = 4;
    lfo.setup (8, 48000.0);
    lfo.oscillator.increment = 0.125f;

    lfo.prepareModulationBuffer (4);
    // Each call fills from index 0 again while the phase runs on. Rescaled, waveform 4 equals its
    // phase, so the second block starts at 4 * 0.125 = 0.5.
    lfo.prepareModulationBuffer (4);
    EXPECT_FLOAT_EQ (lfo.getModulationSample (0), 0.5f);   // ramp at phase 0.5
    EXPECT_FLOAT_EQ (lfo.getModulationSample (3), 0.875f);

    // An unknown waveform yields 0, which the rescaling turns into the midpoint 0.5.
    lfo.oscillator.waveform = 9;
    lfo.prepareModulationBuffer (8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (lfo.getModulationSample (i), 0.5f);
}
}
