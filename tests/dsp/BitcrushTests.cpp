/*
 * Feeds single samples to the bit crusher and checks the output level each one lands on, at whole
 * and fractional bit depths. Crusher does the shared preparation in its constructor, so a test
 * only picks a depth and then calls the object once per input. Fixed input and output pairs come
 * first, then sweeps over inputs and depths, and last the effect's unwidened range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "support/DspTestSupport.h"

namespace
{
using PlinkoraTest::TestSignal;

/** A bit crusher with its bit depth reached and the processor's widened range 1..32. */
struct Crusher
{
    explicit Crusher (float bits, bool widened = true)
    {
        crush.setup (1000.0, 256, 1, 2);   // the 0.05 s ramp is 50 samples here
        if (widened)
            crush.bits.maxValue = 32.0f;
        crush.bits.setParameterValue (bits, { 0.0f, 0.0f });
        // These 256 samples outlast the 50-sample ramp. Without them the first calls of operator()
        // would be quantised at a depth still on its way to the requested one.
        PlinkoraTest::runSilence (crush, 1, 256, 256);
    }

    float operator() (float input)
    {
        TestSignal signal (1, 1, input);
        auto view = signal.view();
        crush.processAudio (view);
        return signal[0][0];
    }

    Ondara::Bitcrush<float> crush;
};

// The level count is 2^bits rounded, so these depths give 3 and 5 levels, odd counts that no whole
// depth from 1 bit up can give.
const float log2of3 = std::log2 (3.0f);
const float log2of5 = std::log2 (5.0f);

struct QuantiseCase
{
    float bits, input, expected;
};

class BitcrushValues : public ::testing::TestWithParam<QuantiseCase> {};

INSTANTIATE_TEST_SUITE_P (Cases, BitcrushValues, ::testing::Values (
    QuantiseCase { 1.0f, 0.3f, 1.0f },        // 1 bit: positive gives 1 ...
    QuantiseCase { 1.0f, 0.0f, 0.0f },        // ... zero and below give 0
    QuantiseCase { 1.0f, -0.7f, 0.0f },
    QuantiseCase { 2.0f, 0.3f, 0.5f },        // o = 1.95, k = 2
    QuantiseCase { 2.0f, -0.3f, 0.0f },       // o = 1.05, k = 1
    QuantiseCase { 2.0f, -1.0f, -0.5f },      // even counts never reach -1
    QuantiseCase { log2of3, 0.5f, 1.0f },     // o = 1.5 rounds up for odd counts
    QuantiseCase { log2of3, 0.49f, 0.0f },
    QuantiseCase { log2of3, -1.0f, -1.0f },
    QuantiseCase { log2of5, 0.25f, 0.5f },
    QuantiseCase { log2of5, -0.25f, 0.0f },
    QuantiseCase { 3.0f, -1.0f, -0.75f },
    QuantiseCase { 1.5f, -0.4f, 0.0f },       // 2^1.5 = 2.83 rounds to 3 levels
    QuantiseCase { 2.5f, 0.3f, 1.0f / 3.0f }, // 2^2.5 = 5.66 rounds to 6 levels
    QuantiseCase { 16.0f, -1.0f, 2.0f / 65536.0f - 1.0f },
    QuantiseCase { 16.0f, 2.0f, 1.0f },       // clamped before quantising
    QuantiseCase { 16.0f, -3.0f, 2.0f / 65536.0f - 1.0f },
    QuantiseCase { 0.0f, 0.3f, 1.0f }));      // below the range floor of 1 bit

TEST_P (BitcrushValues, QuantisesToTheNearestLevel)
{
    const auto c = GetParam();
    Crusher crusher (c.bits);
    EXPECT_FLOAT_EQ (crusher (c.input), c.expected) << c.bits << " bits, input " << c.input;
}

TEST (Bitcrush, LevelSetsForSmallCounts)
{
    struct Row { float bits; std::set<float> levels; };
    const Row rows[] = {
        { 1.0f,    { 0.0f, 1.0f } },
        { log2of3, { -1.0f, 0.0f, 1.0f } },
        { 2.0f,    { -0.5f, 0.0f, 0.5f, 1.0f } },
        { log2of5, { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f } },
        { 3.0f,    { -0.75f, -0.5f, -0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f } },
    };

    for (const auto& row : rows)
    {
        Crusher crusher (row.bits);
        std::set<float> seen;
        // Inputs run from -1.2 to 1.2 so that clamping is covered too. The set compares floats
        // exactly, so a level that is slightly off shows up as an extra member.
        for (int i = -1200; i <= 1200; ++i)
            seen.insert (crusher ((float) i / 1000.0f));

        EXPECT_EQ (seen, row.levels) << row.bits << " bits";
    }
}

TEST (Bitcrush, ZeroAndOneStayExactAtEveryDepth)
{
    for (float bits = 1.0f; bits <= 32.0f; bits += 0.05f)
    {
        Crusher crusher (bits);
        ASSERT_EQ (crusher (0.0f), 0.0f) << bits << " bits";
        ASSERT_EQ (crusher (1.0f), 1.0f) << bits << " bits";
        if (bits >= 24.0f)
            continue;   // past 2^24 levels the count is always even and so never reaches -1

        const auto levels = std::round (std::pow (2.0f, bits));
        // An odd count has a level at -1, an even one starts a step higher: 1.55 bits give 2^1.55
        // = 2.93, so 3 levels from -1, while 4 levels start at 2/4 - 1 = -0.5.
        const auto bottom = std::fmod (levels, 2.0f) != 0.0f ? -1.0f : 2.0f / levels - 1.0f;
        ASSERT_FLOAT_EQ (crusher (-1.0f), bottom) << bits << " bits";
    }
}

TEST (Bitcrush, OwnRangeStopsAtSixteenBits)
{
    // The range is not widened here, so a request for 24 bits must give the bottom level of 65536
    // levels.
    Crusher crusher (24.0f, false);
    EXPECT_FLOAT_EQ (crusher (-1.0f), 2.0f / 65536.0f - 1.0f);
}
}
