/*
 * Checks the filter effect against the framework's TPT state variable filter, sample by sample or
 * through the cutoff and resonance its inner filter ends up with. Both filters keep state, so the
 * reference must get the same input in the same order, including samples the effect only passes
 * through. Parameters ramp, so tests that change them run 2048 samples before they read or compare
 * anything. The last test splits one block in several ways and checks that modulation follows each
 * frame's place in the block.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/DspTestSupport.h"

namespace
{
using Filter = Ondara::StateVariableFilter<float>;
using PlinkoraTest::TestSignal;
using PlinkoraTest::makeConstantSource;

constexpr int rampSamples = 2048;   // longer than any 0.01 s ramp at the rates below

/** A filter set up as the processor does: enabled, low-pass, two slots. */
std::shared_ptr<Filter> makeFilter (double sampleRate, int numChannels = 2)
{
    auto filter = std::make_shared<Filter>();
    filter->setup (sampleRate, 1024, numChannels, 2);
    filter->enabled = 1;
    filter->filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    return filter;
}

void process (Ondara::AudioEffect<float>& effect, TestSignal& signal)
{
    for (int start = 0; start < (int) signal[0].size(); start += 1024)
    {
        // 1024 is the block length given to setup; 3000 samples go as 1024, 1024 and 952, so the
        // state has to carry over between blocks.
        auto view = signal.view (start, juce::jmin (1024, (int) signal[0].size() - start));
        effect.processAudio (view);
    }
}

// Repeatable, so several filters can be fed the same samples, and at most 0.8 in size. The
// channels differ in the phase of the first sine.
float noise (int channel, int i)
{
    return (float) std::sin (0.37 * i + 1.3 * channel) * 0.5f + (float) std::sin (2.9 * i) * 0.3f;
}

TEST (StateVariableFilter, MatchesTheFrameworkFilterAtItsInitialSettings)
{
    auto filter = makeFilter (48000.0);

    // The framework filter starts as a low-pass, so it needs no setType to match makeFilter. A
    // resonance of 0.199 is what the effect's 1 % maps to.
    juce::dsp::StateVariableTPTFilter<float> reference;
    reference.prepare ({ 48000.0, 1024, 2 });
    reference.setCutoffFrequency (500.0f);
    reference.setResonance (0.199f);

    TestSignal signal (2, 3000);
    signal.fill (noise);
    auto expected = signal;

    process (*filter, signal);

    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < expected[c].size(); ++i)
            ASSERT_NEAR (signal[c][i], reference.processSample (c, expected[c][i]), 1.0e-6) << c << ":" << i;
}

TEST (StateVariableFilter, DisabledPassesInputWhileStateRunsOn)
{
    auto filter = makeFilter (48000.0, 1);
    filter->enabled = 0;

    juce::dsp::StateVariableTPTFilter<float> reference;
    reference.prepare ({ 48000.0, 1024, 1 });
    reference.setCutoffFrequency (500.0f);
    reference.setResonance (0.199f);

    TestSignal signal (1, 1500);
    signal.fill (noise);
    const auto input = signal;

    auto first = signal.view (0, 1000);
    filter->processAudio (first);
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ (signal[0][(size_t) i], input.data[0][(size_t) i]);
        // The result is ignored; the call only moves the reference's state on by the same sample.
        reference.processSample (0, input.data[0][(size_t) i]);
    }

    // Switched on, it continues from the state it built up, without a reset.
    filter->enabled = 1;
    auto second = signal.view (1000, 500);
    filter->processAudio (second);
    for (size_t i = 1000; i < 1500; ++i)
        ASSERT_NEAR (signal[0][i], reference.processSample (0, input.data[0][i]), 1.0e-6) << i;
}

TEST (StateVariableFilter, ResonancePercentMapsOntoFrameworkRange)
{
    struct Row { float percent, frameworkResonance; };
    // The mapping is linear, 0.1 + 9.9 * percent / 100: 1 % gives 0.199 and 50 % gives 5.05.
    for (const auto row : { Row { 0.0f, 0.1f }, Row { 1.0f, 0.199f }, Row { 50.0f, 5.05f }, Row { 100.0f, 10.0f } })
    {
        auto filter = makeFilter (48000.0);
        filter->resonance.setParameterValue (row.percent, { 0.0f, 0.0f });

        TestSignal signal (2, rampSamples);
        process (*filter, signal);

        EXPECT_FLOAT_EQ (filter->filter.getResonance(), row.frameworkResonance) << row.percent << " %";
    }
}

struct CutoffCase
{
    double sampleRate;
    float cutoff;
    float amount;
    float expectedCutoff;
};

class StateVariableFilterCutoff : public ::testing::TestWithParam<CutoffCase> {};

// The cap is 1 Hz below half the sample rate: 32000 / 2 - 1 = 15999. An upward amount is squared
// and scales the distance to the range top, 1000 + 21000 * 0.25 = 6250. A downward one scales the
// distance to the bottom by its square root, 1000 - 990 * 0.7071, about 300 Hz.
INSTANTIATE_TEST_SUITE_P (Cases, StateVariableFilterCutoff, ::testing::Values (
    CutoffCase { 44100.0, 22000.0f, 0.0f, 22000.0f },      // under the 22 049 Hz cap
    CutoffCase { 32000.0, 22000.0f, 0.0f, 15999.0f },      // capped below Nyquist
    CutoffCase { 96000.0, 30000.0f, 0.0f, 22000.0f },      // range top
    CutoffCase { 96000.0, 2.0f,     0.0f, 10.0f },         // range bottom
    CutoffCase { 96000.0, 1000.0f,  0.5f, 6250.0f },       // a quarter of the way up
    CutoffCase { 96000.0, 1000.0f, -0.5f, 1000.0f - 990.0f * 0.70710678f },
    CutoffCase { 32000.0, 1000.0f,  1.0f, 15999.0f }));    // modulated past the cap

TEST_P (StateVariableFilterCutoff, FollowsModulatedCutoffUpToTheCap)
{
    const auto c = GetParam();
    auto filter = makeFilter (c.sampleRate);
    // A source held at 1 makes the modulation equal to the amount, and an amount of 0 leaves the
    // plain cutoff.
    filter->cutoff.setModulationSource (makeConstantSource (1.0f), 0);
    filter->cutoff.setParameterValue (c.cutoff, { c.amount, 0.0f });

    TestSignal signal (2, rampSamples);
    process (*filter, signal);

    EXPECT_NEAR (filter->filter.getCutoffFrequency(), c.expectedCutoff, c.expectedCutoff * 1.0e-5);
}

TEST (StateVariableFilter, ReadsItsSourcesAtTheFrameItFiltersHoweverTheBlockIsSplit)
{
    // A voice hands over stretches of its block, each with its place in the
    // block: the filter reads its sources there. A source that steps from 0 to 1
    // at frame 300 moves the cutoff from that frame, in one view or in pieces.
    auto step = std::make_shared<Ondara::ModulationSource<float>>();
    step->setup (512, 96000.0);
    for (int i = 0; i < 512; ++i)
        step->buffer[(size_t) i] = i < 300 ? 0.0f : 1.0f;

    // Each run needs its own filter with the same history, since state left by one run would
    // change the next.
    auto makeStepped = [&]
    {
        auto f = makeFilter (96000.0);
        f->cutoff.setModulationSource (makeConstantSource (0.0f), 0);
        f->cutoff.setParameterValue (300.0f, { 0.8f, 0.0f });
        f->resonance.setParameterValue (40.0f, { 0.0f, 0.0f });

        TestSignal settle (2, rampSamples);              // past the ramps, the slot reading 0
        auto view = settle.view();
        f->processAudio (view);

        f->cutoff.setModulationSource (step, 0);
        return f;
    };

    TestSignal whole (2, 512);
    whole.fill (noise);
    auto pieces = whole, frames = whole, unplaced = whole;

    auto wholeFilter = makeStepped();
    auto view = whole.view();
    wholeFilter->processAudio (view);

    auto pieceFilter = makeStepped();
    // The pieces join without gaps, and one edge falls on frame 300, where the source steps.
    for (const auto& [start, length] : { std::pair { 0, 37 }, { 37, 263 }, { 300, 1 }, { 301, 150 }, { 451, 61 } })
    {
        auto piece = pieces.view (start, length);
        piece.sourceIndex = start;
        pieceFilter->processAudio (piece);
    }

    auto frameFilter = makeStepped();
    for (int i = 0; i < 512; ++i)
    {
        auto frame = frames.view (i, 1);
        frame.sourceIndex = i;
        frameFilter->processAudio (frame);
    }

    // Without its place, a piece reads the sources from the block's start.
    auto unplacedFilter = makeStepped();
    // Each piece reads source entries 0 to 127, which are all 0, so this filter never opens.
    for (int start = 0; start < 512; start += 128)
    {
        auto piece = unplaced.view (start, 128);
        unplacedFilter->processAudio (piece);
    }

    float unplacedDifference = 0.0f;
    for (int c = 0; c < 2; ++c)
    {
        for (size_t i = 0; i < 512; ++i)
        {
            ASSERT_FLOAT_EQ (pieces[c][i], whole[c][i]) << c << ":" << i;
            ASSERT_FLOAT_EQ (frames[c][i], whole[c][i]) << c << ":" << i;
            unplacedDifference = juce::jmax (unplacedDifference, std::abs (unplaced[c][i] - whole[c][i]));
        }

        // Before frame 300 the cutoff stays low; after it the filter opens.
        EXPECT_EQ (whole[c][299], unplaced[c][299]);
    }

    // If the step made no difference to the sound, the comparisons above would pass even with the
    // places ignored.
    EXPECT_GT (unplacedDifference, 0.01f);
    // 0.8 squared is 0.64, so the cutoff ends at 300 + 21700 * 0.64 = 14188 Hz.
    EXPECT_NEAR (wholeFilter->filter.getCutoffFrequency(), 300.0f + (22000.0f - 300.0f) * std::pow (0.8f, 2.0f), 1.0f);
}
}
