/*
 * Compares the reverb effect with juce::Reverb: the output should be the dry input and the
 * framework's wet signal, blended by mix. The effect overwrites the signal it is given, so the
 * reference is computed on a copy before processing. The reference runs at fixed settings from a
 * fresh state, so a comparison holds only where the effect's ramps have ended and no older tail
 * remains. Further tests cover a zero mix, three channels and a second setup.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/DspTestSupport.h"

namespace
{
using PlinkoraTest::TestSignal;

constexpr double sampleRate = 96000.0;
constexpr int settleSamples = 6144;   // past the 0.05 s parameter ramps

struct Settings
{
    // Tests that pass {} compare against an effect left at its setup values, so roomSize, damping
    // and width must equal those. referenceWet does not read mix.
    float roomSize = 0.5f, damping = 0.5f, width = 1.0f, mix = 1.0f;
};

/** The framework reverb, fully wet, at fixed settings from a fresh state. */
TestSignal referenceWet (const TestSignal& input, const Settings& s)
{
    juce::Reverb reverb;
    juce::Reverb::Parameters parameters;
    parameters.roomSize = s.roomSize;
    parameters.damping = s.damping;
    parameters.width = s.width;
    parameters.wetLevel = 1.0f;
    parameters.dryLevel = 0.0f;
    // Must come before setSampleRate, which makes the smoothed values jump to their targets; in
    // the other order the gains would still be ramping over the first samples.
    reverb.setParameters (parameters);
    reverb.setSampleRate (sampleRate);

    auto wet = input;
    const auto n = (int) wet[0].size();
    if (wet.data.size() == 2)
        reverb.processStereo (wet[0].data(), wet[1].data(), n);
    else if (wet.data.size() == 1)
        reverb.processMono (wet[0].data(), n);
    return wet;
}

// Only the first 300 samples sound, so what follows in a wet signal is tail. The first two
// channels differ in frequency, 0.2 and 0.3 radians a sample, so mixed-up channels would show.
TestSignal burst (int numChannels, int numSamples)
{
    TestSignal signal (numChannels, numSamples);
    signal.fill ([] (int c, int i) { return i < 300 ? (float) std::sin (i * (0.2 + 0.1 * c)) * 0.7f : 0.0f; });
    return signal;
}

void process (Ondara::Reverb<float>& reverb, TestSignal& signal)
{
    for (int start = 0; start < (int) signal[0].size(); start += 1024)
    {
        auto view = signal.view (start, juce::jmin (1024, (int) signal[0].size() - start));
        reverb.processAudio (view);
    }
}

struct ReverbCase
{
    const char* name;
    int numChannels;
    Settings settings;
};

std::ostream& operator<< (std::ostream& os, const ReverbCase& c) { return os << c.name; }

class ReverbSettings : public ::testing::TestWithParam<ReverbCase> {};

INSTANTIATE_TEST_SUITE_P (Cases, ReverbSettings, ::testing::Values (
    ReverbCase { "stereoWet",       2, { 0.5f, 0.5f, 1.0f, 1.0f } },
    ReverbCase { "stereoLargeRoom", 2, { 0.9f, 0.5f, 1.0f, 1.0f } },
    ReverbCase { "stereoNarrow",    2, { 0.6f, 0.2f, 0.3f, 1.0f } },
    ReverbCase { "stereoQuarterWet",2, { 0.7f, 0.5f, 1.0f, 0.25f } },
    ReverbCase { "monoWet",         1, { 0.3f, 0.5f, 1.0f, 1.0f } },
    ReverbCase { "monoHalfWet",     1, { 0.8f, 0.7f, 1.0f, 0.5f } }));

TEST_P (ReverbSettings, BlendsTheFrameworkWetSignalByMix)
{
    const auto c = GetParam();
    Ondara::Reverb<float> reverb;
    reverb.setup (sampleRate, 1024, c.numChannels, 2);
    reverb.roomSize.setParameterValue (c.settings.roomSize, { 0.0f, 0.0f });
    reverb.damping.setParameterValue (c.settings.damping, { 0.0f, 0.0f });
    reverb.width.setParameterValue (c.settings.width, { 0.0f, 0.0f });
    reverb.mix.setParameterValue (c.settings.mix, { 0.0f, 0.0f });
    PlinkoraTest::runSilence (reverb, c.numChannels, settleSamples);

    auto signal = burst (c.numChannels, 8192);
    const auto dry = signal;
    const auto wet = referenceWet (dry, c.settings);
    process (reverb, signal);

    // At mix 0.25 each expected sample is 0.75 of the dry one plus 0.25 of the wet one.
    const auto t = (double) c.settings.mix;
    for (int ch = 0; ch < c.numChannels; ++ch)
        for (size_t i = 0; i < dry[0].size(); ++i)
            ASSERT_NEAR (signal.data[(size_t) ch][i], (float) ((1.0 - t) * dry.data[(size_t) ch][i] + t * wet.data[(size_t) ch][i]), 1.0e-6)
                << "channel " << ch << " sample " << i;
}

TEST (Reverb, DryAtMixZeroWhileTheTailBuildsUp)
{
    Ondara::Reverb<float> reverb;
    reverb.setup (sampleRate, 1024, 2, 2);

    auto signal = burst (2, 16384);
    const auto dry = signal;
    // The reference hears the whole signal from sample 0. The burst ends at sample 300, inside the
    // dry first view, so an effect that skipped its reverb at mix 0 would have no tail to match
    // later.
    const auto wet = referenceWet (dry, {});

    auto first = signal.view (0, 2048);
    reverb.processAudio (first);
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < 2048; ++i)
            ASSERT_EQ (signal.data[(size_t) c][i], dry.data[(size_t) c][i]) << i;

    // Raised to 1, the mix ramps in the tail that was building all along.
    reverb.mix.setParameterValue (1.0f, { 0.0f, 0.0f });
    auto rest = signal.view (2048);
    reverb.processAudio (rest);
    // Skips the 4800 samples of the mix ramp (0.05 s at 96 kHz), so the comparison starts at
    // sample 6848.
    for (int c = 0; c < 2; ++c)
        for (size_t i = 2048 + 4800; i < dry[0].size(); ++i)
            ASSERT_NEAR (signal.data[(size_t) c][i], wet.data[(size_t) c][i], 1.0e-6) << i;
}

TEST (Reverb, WetPathCarriesNoDryRightAfterSetup)
{
    Ondara::Reverb<float> reverb;
    reverb.setup (sampleRate, 1024, 2, 2);
    // setParameterValue would start a 4800-sample ramp, longer than this whole signal; setting up
    // the parameter itself lets the comparison start at sample 0.
    reverb.mix.setup (sampleRate, 2, 1.0f, 0.0f, 2, 1.0f);   // fully wet from the first sample
    reverb.mix.minValue = 0.0f;
    reverb.mix.maxValue = 1.0f;

    auto signal = burst (2, 2048);
    const auto wet = referenceWet (signal, {});
    process (reverb, signal);

    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < 2048; ++i)
            ASSERT_NEAR (signal.data[(size_t) c][i], wet.data[(size_t) c][i], 1.0e-6) << i;
}

TEST (Reverb, OtherChannelCountsPassTheInput)
{
    Ondara::Reverb<float> reverb;
    reverb.setup (sampleRate, 1024, 3, 2);
    // A mix of 1 would remove the dry signal if the blend ran, so exact equality shows that three
    // channels bypass it.
    reverb.mix.setParameterValue (1.0f, { 0.0f, 0.0f });

    auto signal = burst (3, 8192);
    const auto dry = signal;
    process (reverb, signal);

    for (int c = 0; c < 3; ++c)
        for (size_t i = 0; i < dry[0].size(); ++i)
            ASSERT_EQ (signal.data[(size_t) c][i], dry.data[(size_t) c][i]);
}

TEST (Reverb, SetupAgainClearsTheTail)
{
    Ondara::Reverb<float> reverb;
    reverb.setup (sampleRate, 1024, 2, 2);
    reverb.mix.setParameterValue (1.0f, { 0.0f, 0.0f });
    auto signal = burst (2, 8192);
    process (reverb, signal);

    reverb.setup (sampleRate, 1024, 2, 2);
    // At mix 0 a leftover tail would go unheard, so the mix is raised again; the 8192 samples of
    // silence run well past its ramp.
    reverb.mix.setParameterValue (1.0f, { 0.0f, 0.0f });
    TestSignal silence (2, 8192);
    process (reverb, silence);
    for (int c = 0; c < 2; ++c)
        for (const auto v : silence.data[(size_t) c])
            ASSERT_EQ (v, 0.0f);
}
}
