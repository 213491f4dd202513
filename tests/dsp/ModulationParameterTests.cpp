/*
 * Checks how a parameter joins a smoothed base value with modulation slots. Each active slot adds
 * its source sample times its skew-shaped amount; the sum is limited to -1..1 and moves the base
 * by that fraction of the distance to the maximum, or to the minimum when negative. The tests call
 * setup first, then fix the range, attach sources and set amounts, and finally read values. A read
 * is not passive: it advances the ramps of the channel it names, so the number of reads per
 * channel decides the expected numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "support/DspTestSupport.h"

namespace
{
using Parameter = Ondara::ModulationParameter<float>;
using PlinkoraTest::makeConstantSource;

/** A parameter with no ramp, so values set now are reached at the next sample. */
Parameter makeInstantParameter (float minValue, float maxValue, float base, float skew = 1.0f,
                                int numChannels = 1, int numSlots = 2)
{
    Parameter parameter;
    // The fourth argument is the ramp time in seconds, zero here. The range is assigned separately
    // because setup does not take it.
    parameter.setup (1000.0, numChannels, base, 0.0f, numSlots, skew);
    parameter.minValue = minValue;
    parameter.maxValue = maxValue;
    return parameter;
}

struct SlotCase
{
    const char* name;
    float minValue, maxValue, base, skew;
    float amount1;
    // An empty optional leaves the slot without a source, which is different from a source that
    // delivers 0.
    std::optional<float> source1;
    float amount2;
    std::optional<float> source2;
    float expected;
    // What lastValues holds after the read. It equals the result in the modulated cases, but
    // without an active slot it is the base before clamping: baseAboveMaxClamped returns 1.0 and
    // stores 1.5.
    float expectedLast;
};

std::ostream& operator<< (std::ostream& os, const SlotCase& c) { return os << c.name; }

class ModulationParameterSlots : public ::testing::TestWithParam<SlotCase> {};

// The distance is measured from the unclamped base: baseBelowMinModulated gives -0.5 + 0.5 * (1 -
// -0.5) = 0.25, where clamping first would give 0.5. In sumPastBottomIsMinus1 the slots add up to
// -1.6, which counts as -1 and lands on the minimum 2. In skewedNegativeAmount, -0.25 is shaped to
// -0.5, and 1000 - 0.5 * 990 = 505.
INSTANTIATE_TEST_SUITE_P (Cases, ModulationParameterSlots, ::testing::Values (
    SlotCase { "upTowardsMax",          0, 1, 0.5f, 1, 1.0f, 0.5f,  0.0f, std::nullopt, 0.75f, 0.75f },
    SlotCase { "downTowardsMin",        0, 1, 0.5f, 1, 1.0f, -0.5f, 0.0f, std::nullopt, 0.25f, 0.25f },
    SlotCase { "sumPastTopIsOne",       0, 1, 0.5f, 1, 1.0f, 0.8f,  1.0f, 0.8f,         1.0f,  1.0f },
    SlotCase { "sumPastBottomIsMinus1", 2, 6, 3.0f, 1, -1.0f, 0.9f, 0.7f, -1.0f,        2.0f,  2.0f },
    SlotCase { "cancellingSlots",       0, 1, 0.3f, 1, 0.5f, 1.0f,  -0.5f, 1.0f,        0.3f,  0.3f },
    SlotCase { "baseAboveMaxClamped",   0, 1, 1.5f, 1, 0.0f, std::nullopt, 0.0f, std::nullopt, 1.0f, 1.5f },
    SlotCase { "baseBelowMinModulated", 0, 1, -0.5f, 1, 0.5f, 1.0f, 0.0f, std::nullopt, 0.25f, 0.25f },
    SlotCase { "skewedNegativeAmount",  10, 22000, 1000, 0.5f, -0.25f, 1.0f, 0.0f, std::nullopt, 505.0f, 505.0f },
    SlotCase { "skewedPositiveAmount",  10, 22000, 1000, 0.5f, 0.5f, 1.0f, 0.0f, std::nullopt, 6250.0f, 6250.0f },
    SlotCase { "amountWithoutSource",   0, 1, 0.5f, 1, 1.0f, std::nullopt, 1.0f, 0.5f,  0.75f, 0.75f }));

TEST_P (ModulationParameterSlots, MovesBaseByAFractionOfTheRemainingRange)
{
    const auto c = GetParam();
    auto parameter = makeInstantParameter (c.minValue, c.maxValue, c.base, c.skew);

    if (c.source1) parameter.setModulationSource (makeConstantSource (*c.source1), 0);
    if (c.source2) parameter.setModulationSource (makeConstantSource (*c.source2), 1);
    parameter.setParameterValue (c.base, { c.amount1, c.amount2 });

    EXPECT_FLOAT_EQ (parameter.getNextModulatedParameterValue (0, 0), c.expected);
    EXPECT_FLOAT_EQ (parameter.lastValues[0], c.expectedLast);
}

// At skew 0.5 a positive amount is squared and a negative one becomes minus the root of its size,
// so small downward amounts act more strongly than upward ones. The ends -1, 0 and 1 stay fixed.
TEST (ModulationParameter, SkewShapesPositiveAndNegativeAmountsDifferently)
{
    struct Row { float amount, shaped; };
    const Row rows[] = { { 1.0f, 1.0f }, { 0.5f, 0.25f }, { 0.1f, 0.01f }, { 0.0f, 0.0f },
                         { -0.1f, -0.316228f }, { -0.5f, -0.707107f }, { -1.0f, -1.0f } };

    for (const auto& row : rows)
    {
        // Over [-1, 1] from a base of 0 the result is the shaped amount itself.
        auto parameter = makeInstantParameter (-1.0f, 1.0f, 0.0f, 0.5f);
        parameter.setModulationSource (makeConstantSource (1.0f), 0);
        parameter.setParameterValue (0.0f, { row.amount, 0.0f });

        EXPECT_NEAR (parameter.getNextModulatedParameterValue (0, 0), row.shaped, 1.0e-6) << "amount " << row.amount;
    }
}

TEST (ModulationParameter, SkewFollowsARampingAmount)
{
    Parameter parameter;
    parameter.setup (10.0, 2, 0.0f, 1.0f, 2, 0.5f);   // 10-sample ramps
    parameter.minValue = -1.0f;
    parameter.maxValue = 1.0f;
    parameter.setModulationSource (makeConstantSource (1.0f), 1);

    // Shaping applies to the amount as it ramps, not to a ramp between shaped end points: halfway
    // from 0 to 1 the value is 0.25, not 0.5.
    const auto shaped = [] (double a) { return a < 0 ? -std::sqrt (-a) : a * a; };

    // Up from 0 to 1, then down to -0.5 and back to 0.5, on both channels.
    double amount = 0.0;
    // The move from 1 to -0.5 changes sign inside the ramp, so the shaping must switch branch
    // between reads: step 6 has amount 0.1 and gives 0.01, step 7 has -0.05 and gives about
    // -0.2236.
    for (const double target : { 1.0, -0.5, 0.5 })
    {
        parameter.setParameterValue (0.0f, { 0.0f, (float) target });
        const auto start = amount;
        // The eleventh read lies past the ramp and must hold the target exactly, which is also
        // where the next ramp starts.
        for (int i = 1; i <= 11; ++i)
        {
            amount = i <= 10 ? start + (target - start) * i / 10.0 : target;
            for (int channel = 0; channel < 2; ++channel)
                ASSERT_NEAR (parameter.getNextModulatedParameterValue (channel, 0), shaped (amount), 2.0e-6)
                    << "towards " << target << ", step " << i << ", channel " << channel;
        }
    }
}

TEST (ModulationParameter, ReadsSourcesAtTheGivenSampleIndex)
{
    auto parameter = makeInstantParameter (0.0f, 1.0f, 0.0f);
    auto source = makeConstantSource (0.0f, 8);
    // With base 0, amount 1 and range 0..1 the result is the source sample itself, so only index 5
    // may give 0.5.
    source->buffer[5] = 0.5f;
    parameter.setModulationSource (source, 1);
    parameter.setParameterValue (0.0f, { 0.0f, 1.0f });

    EXPECT_FLOAT_EQ (parameter.getNextModulatedParameterValue (0, 4), 0.0f);
    EXPECT_FLOAT_EQ (parameter.getNextModulatedParameterValue (0, 5), 0.5f);
}

TEST (ModulationParameter, AmountOfAnEmptySlotKeepsRampingBesideAnActiveOne)
{
    Parameter parameter;
    parameter.setup (10.0, 1, 0.0f, 1.0f, 2, 1.0f);   // amount ramps take 10 samples
    parameter.minValue = 0.0f;
    parameter.maxValue = 1.0f;

    // Amount 0 makes this slot silent, yet its source keeps the parameter on the modulated path,
    // where the amounts of both slots advance.
    parameter.setModulationSource (makeConstantSource (1.0f), 0);
    parameter.setParameterValue (0.0f, { 0.0f, 1.0f });

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (parameter.getNextModulatedParameterValue (0, i), 0.0f);

    // Slot 1 has been ramping unheard: attached now, it speaks at its fifth step.
    parameter.setModulationSource (makeConstantSource (1.0f), 1);
    EXPECT_NEAR (parameter.getNextModulatedParameterValue (0, 4), 0.5f, 1.0e-6);
}

// Here no source is attached during the first four reads, so the amount must not move. The first
// read with a source then gives 0.1, one step of the ramp, instead of the 0.5 it would have
// reached by advancing.
TEST (ModulationParameter, AmountsHoldStillWhileNoSlotIsActive)
{
    Parameter parameter;
    parameter.setup (10.0, 1, 0.0f, 1.0f, 2, 1.0f);
    parameter.minValue = 0.0f;
    parameter.maxValue = 1.0f;
    parameter.setParameterValue (0.0f, { 1.0f, 0.0f });

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (parameter.getNextModulatedParameterValue (0, i), 0.0f);

    parameter.setModulationSource (makeConstantSource (1.0f), 0);
    EXPECT_NEAR (parameter.getNextModulatedParameterValue (0, 4), 0.1f, 1.0e-6);
}

TEST (ModulationParameter, SetupAgainDeactivatesStoredSources)
{
    auto parameter = makeInstantParameter (0.0f, 1.0f, 0.5f);
    parameter.setModulationSource (makeConstantSource (1.0f), 0);
    parameter.setParameterValue (0.5f, { 1.0f, 0.0f });
    EXPECT_FLOAT_EQ (parameter.getNextModulatedParameterValue (0, 0), 1.0f);

    // The same amount of 1 now leaves the base at 0.5, so a source has to be attached again after
    // each setup to be heard.
    parameter.setup (1000.0, 1, 0.5f, 0.0f, 2, 1.0f);
    parameter.setParameterValue (0.5f, { 1.0f, 0.0f });
    EXPECT_FLOAT_EQ (parameter.getNextModulatedParameterValue (0, 0), 0.5f);

    // An empty pointer keeps a slot inactive too.
    parameter.setModulationSource (nullptr, 0);
    EXPECT_FLOAT_EQ (parameter.getNextModulatedParameterValue (0, 0), 0.5f);
}

TEST (ModulationParameter, SetupRestartsBaseValuesAndKeepsRange)
{
    Parameter parameter;
    parameter.setup (10.0, 2, 3.0f, 1.0f, 2, 1.0f);
    parameter.minValue = 0.0f;
    parameter.maxValue = 10.0f;
    parameter.setParameterValue (8.0f, { 0.0f, 0.0f });
    parameter.getNextModulatedParameterValue (0, 0);

    // One more channel and one slot fewer. The only read so far took channel 0 one tenth of the
    // way from 3 to 8, hence 3.5 in lastValues; the added channel starts at 0. The base itself
    // must jump back to 3 on each channel without a ramp.
    parameter.setup (10.0, 3, 3.0f, 1.0f, 1, 1.0f);

    EXPECT_EQ (parameter.minValue, 0.0f);
    EXPECT_EQ (parameter.maxValue, 10.0f);
    ASSERT_EQ (parameter.lastValues.size(), 3u);
    EXPECT_NEAR (parameter.lastValues[0], 3.5f, 1.0e-6);   // survivors keep their last value
    EXPECT_EQ (parameter.lastValues[2], 0.0f);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ (parameter.getNextModulatedParameterValue (channel, 0), 3.0f);
}

// Five reads of channel 0 must leave channel 1 at the start of its ramp, so its first read gives
// 0.1 while channel 0 goes on to 0.6. Callers therefore read each channel once per frame.
TEST (ModulationParameter, EachChannelSmoothsOnItsOwn)
{
    Parameter parameter;
    parameter.setup (10.0, 2, 0.0f, 1.0f, 2, 1.0f);
    parameter.minValue = 0.0f;
    parameter.maxValue = 1.0f;
    parameter.setParameterValue (1.0f, { 0.0f, 0.0f });

    for (int i = 0; i < 5; ++i)
        parameter.getNextModulatedParameterValue (0, i);

    EXPECT_NEAR (parameter.getNextModulatedParameterValue (1, 0), 0.1f, 1.0e-6);
    EXPECT_NEAR (parameter.getNextModulatedParameterValue (0, 5), 0.6f, 1.0e-6);
}
TEST (ModulationParameter, BlockFillGivesTheFrameByFrameValues)
{
    // A source sweeping past both ends of -1..1, read from an offset over a
    // length that is no multiple of four, through one slot or two.
    auto sweep = std::make_shared<Ondara::ModulationSource<float>>();
    sweep->setup (64, 96000.0);
    for (int i = 0; i < 64; ++i)
        sweep->buffer[(size_t) i] = 3.0f * (float) std::sin (0.4 * i) - 0.2f;

    struct Case { float minValue, maxValue, base, amount1, amount2; int numSources; };
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1 },        // the voice level: base 0, the full range
        { 0.0f, 1.0f, 0.4f, -0.7f, 0.0f, 1 },
        { 10.0f, 22000.0f, 500.0f, 0.3f, 0.0f, 1 },
        { 0.0f, 100.0f, 20.0f, 0.5f, -0.25f, 2 },
    };

    for (const auto& c : cases)
    {
        // Two identical parameters share one sweep: one is read as a block, the other frame by
        // frame. Separate objects keep the reads of one from changing the state of the other.
        auto block = makeInstantParameter (c.minValue, c.maxValue, c.base);
        auto frames = makeInstantParameter (c.minValue, c.maxValue, c.base);

        for (auto* p : { &block, &frames })
        {
            p->setParameterValue (c.base, { c.amount1, c.amount2 });
            p->setModulationSource (sweep, 0);
            if (c.numSources == 2)
                p->setModulationSource (sweep, 1);
        }

        // Past the one-sample step to the new values, so that nothing ramps.
        block.getNextModulatedParameterValue (0, 4);
        frames.getNextModulatedParameterValue (0, 4);
        // The comparison covers the settled case, so a ramp still running here would test
        // something else.
        ASSERT_FALSE (block.isSmoothing (0));

        // Frames 5 to 41 are read, which stays inside the 64-sample source.
        float filled[37] {};
        block.fillModulatedValues (0, 5, 37, filled);

        // Equality is exact, without a tolerance: the block path must round just as the
        // single-frame path does.
        for (int i = 0; i < 37; ++i)
            ASSERT_EQ (filled[i], frames.getNextModulatedParameterValue (0, 5 + i)) << c.base << " " << c.amount1 << " at " << i;

        EXPECT_EQ (block.lastValues[0], frames.lastValues[0]);
    }
}
}
