#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/SmoothedValue.h"
#include "dsp/ModulationSource.h"

namespace
{
using Ramp = Ondara::SmoothedValue<float>;

Ramp makeRamp (float rampSeconds, double sampleRate)
{
    Ramp ramp;
    ramp.rampSeconds = rampSeconds;
    ramp.sampleRate = sampleRate;
    return ramp;
}

struct RampLengthCase
{
    float rampSeconds;
    double sampleRate;
    int expectedSteps;
};

class SmoothedValueRampLength : public ::testing::TestWithParam<RampLengthCase> {};

// The ramp length is a float, so 0.01 s is a hair short of 0.01 and loses a step,
// while 0.05 s and 0.1 s are a hair long and keep their full count.
INSTANTIATE_TEST_SUITE_P (Lengths, SmoothedValueRampLength, ::testing::Values (
    RampLengthCase { 0.05f, 96000.0, 4800 },
    RampLengthCase { 0.05f, 88200.0, 4410 },
    RampLengthCase { 0.1f,  88200.0, 8820 },
    RampLengthCase { 0.01f, 96000.0, 959 },
    RampLengthCase { 0.01f, 88200.0, 881 },
    RampLengthCase { 0.01f, 1000.0,  9 },
    RampLengthCase { 0.05f, 10.0,    0 },
    RampLengthCase { 0.0f,  96000.0, 1 }));

TEST_P (SmoothedValueRampLength, TakesTruncatedStepCountThenReturnsTheTarget)
{
    const auto param = GetParam();
    auto ramp = makeRamp (param.rampSeconds, param.sampleRate);

    ramp.setTargetValue (1.0f);
    EXPECT_EQ (ramp.countdown, param.expectedSteps);

    float previous = 0.0f;
    for (int i = 0; i < param.expectedSteps; ++i)
    {
        const auto value = ramp.getNextValue();
        ASSERT_GT (value, previous) << "step " << i;
        previous = value;
    }

    EXPECT_EQ (ramp.countdown, 0);
    EXPECT_EQ (ramp.getNextValue(), 1.0f);
    EXPECT_EQ (ramp.getNextValue(), 1.0f);
}

TEST (SmoothedValue, StepIsTheDistanceOverTheUntruncatedLength)
{
    // 0.01 s at 96 kHz is 959.99998 samples: 959 steps of 1 / 959.99998 fall short of
    // the target, and the next call jumps to it.
    auto ramp = makeRamp (0.01f, 96000.0);
    ramp.setTargetValue (1.0f);

    float value = 0.0f;
    for (int i = 0; i < 959; ++i)
        value = ramp.getNextValue();

    EXPECT_NEAR (value, 959.0 / 960.0, 1.0e-5);
    EXPECT_EQ (ramp.getNextValue(), 1.0f);
}

TEST (SmoothedValue, SettingTheSameTargetAgainLeavesARunningRampAlone)
{
    auto ramp = makeRamp (1.0f, 10.0);
    ramp.setTargetValue (1.0f);
    ramp.getNextValue();
    ramp.getNextValue();

    ramp.setTargetValue (1.0f);

    EXPECT_EQ (ramp.countdown, 8);
    EXPECT_NEAR (ramp.getNextValue(), 0.3f, 1.0e-6);
}

TEST (SmoothedValue, TargetSetBackToCurrentMidRampLetsTheOldRampRunOn)
{
    auto ramp = makeRamp (1.0f, 10.0);
    ramp.setTargetValue (1.0f);
    for (int i = 0; i < 3; ++i)
        ramp.getNextValue();

    const auto stoppedAt = ramp.current;
    ramp.setTargetValue (stoppedAt);

    // The old step carries the value on for the seven samples left ...
    float value = 0.0f;
    for (int i = 0; i < 7; ++i)
        value = ramp.getNextValue();
    EXPECT_NEAR (value, 1.0f, 1.0e-5);

    // ... and only then does the new target come back.
    EXPECT_EQ (ramp.getNextValue(), stoppedAt);
}

TEST (SmoothedValue, IdleValueIsTheTargetNotCurrent)
{
    auto ramp = makeRamp (1.0f, 10.0);
    ramp.current = 0.2f;
    ramp.target = 0.7f;

    EXPECT_EQ (ramp.getNextValue(), 0.7f);
    EXPECT_EQ (ramp.current, 0.2f);

    // A target equal to current only replaces the target.
    ramp.setTargetValue (0.2f);
    EXPECT_EQ (ramp.countdown, 0);
    EXPECT_EQ (ramp.getNextValue(), 0.2f);
}

TEST (SmoothedValue, NaNTargetCountsAsAChangeEveryTime)
{
    auto ramp = makeRamp (1.0f, 10.0);
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    ramp.setTargetValue (nan);
    ramp.countdown = 0;
    ramp.setTargetValue (nan);

    EXPECT_EQ (ramp.countdown, 10);
}

TEST (ModulationSource, SetupResizesAndKeepsSurvivingEntries)
{
    Ondara::ModulationSource<float> source;
    EXPECT_TRUE (source.buffer.empty());
    EXPECT_EQ (source.sampleRate, 1.0);

    source.setup (512, 48000.0);
    for (size_t i = 0; i < source.buffer.size(); ++i)
        source.buffer[i] = (float) i;

    source.setup (256, 96000.0);
    ASSERT_EQ (source.buffer.size(), 256u);
    EXPECT_EQ (source.sampleRate, 96000.0);
    EXPECT_EQ (source.getModulationSample (255), 255.0f);

    source.setup (300, 96000.0);
    EXPECT_EQ (source.getModulationSample (255), 255.0f);
    EXPECT_EQ (source.getModulationSample (299), 0.0f);

    // A passive source is filled by its owner only.
    source.prepareModulationBuffer (300);
    EXPECT_EQ (source.getModulationSample (10), 10.0f);
}

TEST (ModulationSource, FreshBufferReadsZero)
{
    Ondara::ModulationSource<float> source;
    source.setup (128, 44100.0);
    EXPECT_EQ (source.getModulationSample (0), 0.0f);
    EXPECT_EQ (source.getModulationSample (127), 0.0f);
}
}
