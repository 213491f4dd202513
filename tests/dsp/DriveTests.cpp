/*
 * Compares a drive effect, sample by sample, with a reference computed here in plain arithmetic.
 * The path under test is gain, an added envelope scaled by offset, the curve x / (1 + |x|), a
 * blend with the dry input and a high-pass. The fixture pushes signals through in blocks, while
 * the reference passes through its own high-pass in one go, so both must start from zero state for
 * the samples to line up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/DspTestSupport.h"

namespace
{
using PlinkoraTest::TestSignal;
using PlinkoraTest::makeConstantSource;

constexpr double sampleRate = 96000.0;
// 6144 samples last 0.064 s at 96 kHz and fill exactly six blocks of 1024; the ramps need 4800.
constexpr int settleSamples = 6144;   // past the 0.05 s parameter ramps

/** Drive set up as the processor does, with its values reached: silence in leaves
    the follower and the high-pass exactly at rest, so the test signal starts clean. */
struct DriveFixture
{
    explicit DriveFixture (int numChannels = 2) : numChannels (numChannels)
    {
        drive.setup (sampleRate, 1024, numChannels, 2);
    }

    // Both modulation amounts are zero, so the base values alone decide the result. A ramp still
    // moving would break the comparison with a constant-parameter reference.
    void set (float gain, float offset, float mix = 1.0f)
    {
        drive.gain.setParameterValue (gain, { 0.0f, 0.0f });
        drive.offset.setParameterValue (offset, { 0.0f, 0.0f });
        drive.mix.setParameterValue (mix, { 0.0f, 0.0f });
        PlinkoraTest::runSilence (drive, numChannels, settleSamples);
    }

    // Blocks stay within the 1024 samples given to setup, so 2000 samples run as 1024 and 976. The
    // drive writes into the signal through the view, which makes the returned data the output.
    TestSignal run (const std::function<float (int, int)>& input, int numSamples)
    {
        TestSignal signal (numChannels, numSamples);
        signal.fill (input);
        for (int start = 0; start < numSamples; start += 1024)
        {
            auto view = signal.view (start, juce::jmin (1024, numSamples - start));
            drive.processAudio (view);
        }
        return signal;
    }

    int numChannels;
    Ondara::Drive<float> drive;
};

/** The output that a given pre-high-pass signal must give after the 20 Hz high-pass. */
std::vector<float> highPassed (const std::vector<double>& beforeHighPass)
{
    juce::dsp::StateVariableTPTFilter<float> highPass;
    highPass.prepare ({ sampleRate, 1024, 1 });
    highPass.setCutoffFrequency (20.0f);
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);

    std::vector<float> out;
    for (const auto v : beforeHighPass)
        out.push_back (highPass.processSample (0, (float) v));
    return out;
}

float saturate (double e) { return (float) (e / (1.0 + std::abs (e))); }

const float maxGain = std::pow (10.0f, 1.75f);   // +35 dB

struct SteadyCase
{
    const char* name;
    float gain, mix, input;
    // One level is enough, since a constant input with offset 0 stays constant up to the
    // high-pass. For halfMix, 3 * 0.4 = 1.2 saturates to 0.5455, and blending with 0.4 gives
    // 0.4727.
    double expectedBeforeHighPass;
};

std::ostream& operator<< (std::ostream& os, const SteadyCase& c) { return os << c.name; }

class DriveSteady : public ::testing::TestWithParam<SteadyCase> {};

// x / (1 + |x|) of the driven sample, blended with the dry input by mix.
// At +35 dB an input of 0.5 drives to 28.117, which saturates to 28.117 / 29.117.
INSTANTIATE_TEST_SUITE_P (Cases, DriveSteady, ::testing::Values (
    SteadyCase { "unityPositive",      1.0f,    1.0f, 1.0f,   0.5 },
    SteadyCase { "unityNegative",      1.0f,    1.0f, -1.0f, -0.5 },
    SteadyCase { "plus35dB",           maxGain, 1.0f, 0.5f,   0.9656558 },
    SteadyCase { "gainAboveRange",     1000.0f, 1.0f, 0.5f,   0.9656558 },
    SteadyCase { "gainBelowRange",     0.0f,    1.0f, 1.0f,   0.0177828 / 1.0177828 },
    SteadyCase { "halfMix",            3.0f,    0.5f, 0.4f,   0.5 * (1.2 / 2.2) + 0.5 * 0.4 },
    SteadyCase { "dry",                20.0f,   0.0f, -0.3f, -0.3 },
    SteadyCase { "silence",            maxGain, 1.0f, 0.0f,   0.0 }));

// Gains outside the range must act like its ends: 1000 matches maxGain, and 0 is raised to
// 0.0177828, or -35 dB. The dry case still expects a high-passed -0.3, so the filter has to follow
// the blend.
TEST_P (DriveSteady, SaturatesThenHighPasses)
{
    const auto c = GetParam();
    DriveFixture fixture;
    fixture.set (c.gain, 0.0f, c.mix);

    const int n = 2000;
    const auto out = fixture.run ([&] (int, int) { return c.input; }, n);
    const auto expected = highPassed (std::vector<double> ((size_t) n, c.expectedBeforeHighPass));

    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < (size_t) n; ++i)
            ASSERT_NEAR (out.data[(size_t) ch][i], expected[i], 2.0e-6) << "channel " << ch << " sample " << i;
}

// The floor gain saturates an input of 1 to about 0.01747. The high-pass is linear and starts at
// rest, so its response to a single 1 can simply be scaled by that value.
TEST (Drive, GainStartsAtItsFloorBeforeAnyValueIsSet)
{
    DriveFixture fixture (1);
    const auto out = fixture.run ([] (int, int) { return 1.0f; }, 16);
    EXPECT_NEAR (out.data[0][0], saturate (0.0177828) * highPassed ({ 1.0 })[0], 1.0e-6);
}

TEST (Drive, ModulationSlotsReachTheGain)
{
    DriveFixture fixture (1);
    fixture.drive.gain.setModulationSource (makeConstantSource (1.0f), 1);
    fixture.drive.gain.setParameterValue (1.0f, { 0.0f, 1.0f });   // a full slot takes it to +35 dB
    fixture.drive.offset.setParameterValue (0.0f, { 0.0f, 0.0f });
    PlinkoraTest::runSilence (fixture.drive, 1, settleSamples);

    const auto out = fixture.run ([] (int, int) { return 0.5f; }, 64);
    // 0.5 * 56.234 = 28.117, hence 0.9656558. Mix is not set here, so the match also depends on
    // the drive starting fully wet.
    const auto expected = highPassed (std::vector<double> (64, 0.9656558));
    for (size_t i = 0; i < 64; ++i)
        ASSERT_NEAR (out.data[0][i], expected[i], 2.0e-6) << i;
}

/** The drive's signal path with a peak follower of 5 ms attack and 200 ms release. */
std::vector<double> modelOffsetDrive (const std::vector<float>& input, float gain, float offset)
{
    // The share of the gap kept at each sample: about 0.9870 for 5 ms and 0.99967 for 200 ms. With
    // the factor 2 pi the gap falls to 1/e in ms / (2 pi), about 0.8 ms for the attack.
    const auto coefficient = [] (double ms) { return (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 1000.0 / (sampleRate * ms)); };
    const auto attack = coefficient (5.0), release = coefficient (200.0);

    std::vector<double> out;
    float envelope = 0.0f;
    for (const auto x : input)
    {
        const auto driven = gain * x;
        const auto level = std::abs (driven) * offset;
        // From rest, an input of 1 at gain and offset 1 moves the envelope to 1 - 0.987 = 0.013,
        // and the sum 1.013 saturates to about 0.503.
        envelope = level + (level > envelope ? attack : release) * (envelope - level);
        out.push_back (saturate ((double) (driven + envelope)));
    }
    return out;
}

TEST (Drive, OffsetLiftsTheSignalByItsPeakEnvelope)
{
    DriveFixture fixture (1);
    fixture.set (1.0f, 1.0f);

    // Rising into a steady +1, letting go, then a steady -1.
    const int stretch = 9600;
    std::vector<float> input;
    for (const float level : { 1.0f, 0.0f, -1.0f })
        input.insert (input.end(), (size_t) stretch, level);

    // The checks below pin the model down before it judges the drive. Over the silent 9600 samples
    // the envelope shrinks by exp(-pi) to about 0.043; in the last stretch it climbs back to 1 and
    // cancels the -1.
    const auto model = modelOffsetDrive (input, 1.0f, 1.0f);
    EXPECT_NEAR (model[0], 0.5, 0.01);                          // starts near 0.5 ...
    EXPECT_NEAR (model[stretch - 1], 2.0 / 3.0, 1.0e-4);        // ... and rises to 2/3
    EXPECT_GT (model[stretch + 960], 0.4);                      // after the input stops the offset
    EXPECT_LT (model[2 * stretch - 1], 0.05);                   // dies out with the release
    EXPECT_NEAR (model[2 * stretch], -0.5, 0.02);               // -1 starts near -0.5 ...
    EXPECT_GT (model[3 * stretch - 1], -1.0e-3);                // ... and is lifted towards 0

    const auto expected = highPassed (model);
    const auto out = fixture.run ([&] (int, int i) { return input[(size_t) i]; }, (int) input.size());
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (out.data[0][i], expected[i], 1.0e-5) << i;
}

// The right channel is silent for 1500 samples while the left one swings, so a shared envelope
// would lift the right output off zero.
TEST (Drive, ChannelsKeepTheirOwnEnvelope)
{
    DriveFixture fixture (2);
    fixture.set (2.0f, 0.7f);

    std::vector<float> left, right;
    for (int i = 0; i < 3000; ++i)
    {
        left.push_back ((float) std::sin (i * 0.01) * 0.8f);
        right.push_back (i < 1500 ? 0.0f : 0.3f);
    }

    const auto out = fixture.run ([&] (int c, int i) { return (c == 0 ? left : right)[(size_t) i]; }, 3000);
    const auto expectedLeft = highPassed (modelOffsetDrive (left, 2.0f, 0.7f));
    const auto expectedRight = highPassed (modelOffsetDrive (right, 2.0f, 0.7f));

    for (size_t i = 0; i < 3000; ++i)
    {
        ASSERT_NEAR (out.data[0][i], expectedLeft[i], 1.0e-5) << i;
        ASSERT_NEAR (out.data[1][i], expectedRight[i], 1.0e-5) << i;
    }
}

// Two degenerate inputs must return without touching the signal: a view of zero length, then a
// default-built one given only a sample count.
TEST (Drive, EmptyViewIsLeftAlone)
{
    DriveFixture fixture (2);
    TestSignal signal (2, 4, 0.25f);
    auto view = signal.view (0, 0);
    fixture.drive.processAudio (view);
    Ondara::AudioBufferInfo<float> none;
    none.numSamples = 4;
    fixture.drive.processAudio (none);
    EXPECT_EQ (signal[0][0], 0.25f);
}
}
