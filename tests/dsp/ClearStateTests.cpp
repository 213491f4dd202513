// Starting again from silence: ramps that end at once, effect states that are
// emptied without allocating, and a ramp that meets a value that is no number.

#include <gtest/gtest.h>

#include "dsp/Ondara.h"
#include "support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 96000.0;
constexpr int blockSize = 512;

/** A stereo block of one value, and the view an effect processes. */
struct Block
{
    // The view points into this object's own vectors, so a copied Block would still have a view of
    // the samples of the one it was copied from.
    explicit Block (float value) : left (blockSize, value), right (blockSize, value)
    {
        view.channels = { left.data(), right.data() };
        view.numSamples = blockSize;
    }

    // A NaN compares unequal to everything, so a block containing one gives false; a negative zero
    // counts as 0.
    bool allEqual (float value) const
    {
        for (const auto* samples : { &left, &right })
            for (auto x : *samples)
                if (! (x == value))
                    return false;
        return true;
    }

    std::vector<float> left, right;
    Ondara::AudioBufferInfo<float> view;
};
}

// Stepping from NaN or infinity by adding increments can't arrive at a finite target, so
// setTargetValue has to drop the ramp and take the target at once.
TEST (SmoothedValue, ARampFromAValueThatIsNoNumberStartsAtItsNewTarget)
{
    for (const float spoilt : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() })
    {
        Ondara::SmoothedValue<float> ramp;
        ramp.rampSeconds = 0.05f;
        ramp.sampleRate = rate;
        ramp.current = spoilt;
        ramp.target = spoilt;

        ramp.setTargetValue (0.25f);
        EXPECT_EQ (ramp.countdown, 0) << spoilt;
        EXPECT_EQ (ramp.getNextValue(), 0.25f) << spoilt;
        EXPECT_EQ (ramp.current, 0.25f) << spoilt;

        // And ramps as usual from there.
        ramp.setTargetValue (0.75f);
        // From a finite value the ramp is back: 0.05 s at 96 kHz is 4800 samples, so the first
        // step lies just above 0.25.
        EXPECT_GT (ramp.countdown, 0);
        EXPECT_GT (ramp.getNextValue(), 0.25f);
    }
}

TEST (ModulationParameter, SettleEndsEveryRampAtItsTarget)
{
    Ondara::ModulationParameter<float> p;
    p.setup (rate, 2, 100.0f, 0.05f, 2, 1.0f);
    p.minValue = 0.0f;
    p.maxValue = 1000.0f;

    // Both channels start at 100, so the jump to 700 sets each of them ramping. The two modulation
    // amounts have no source to scale and must not shift the settled value.
    p.setParameterValue (700.0f, { 0.5f, -0.25f });
    ASSERT_TRUE (p.isSmoothing (0));
    ASSERT_TRUE (p.isSmoothing (1));

    p.settle();

    for (int channel : { 0, 1 })
    {
        EXPECT_FALSE (p.isSmoothing (channel));
        EXPECT_EQ (p.getNextModulatedParameterValue (channel, 0), 700.0f) << "no source: the base value";
    }
}

// Each effect, having taken a value that is no number into its state, gives
// silence for silence again after clearState, and allocates nothing doing so.
TEST (EffectClearState, EmptiesTheStateThatHoldsAValueThatIsNoNumber)
{
    // Hides the effect's type so that one loop can test them all. make fills in the two functions
    // it is handed and returns a handle that keeps the effect alive.
    struct Case
    {
        const char* name;
        std::function<std::shared_ptr<void> (std::function<void (Ondara::AudioBufferInfo<float>&)>&,
                                             std::function<void()>&)> make;
    };

    auto makeCase = [] (auto effect, auto configure)
    {
        return [effect, configure] (std::function<void (Ondara::AudioBufferInfo<float>&)>& process,
                                    std::function<void()>& clear) -> std::shared_ptr<void>
        {
            // The parameters are configured after setup, which gives them their sample rate and
            // starting values.
            effect->setup (rate, blockSize, 2, 2);
            configure (*effect);
            process = [effect] (Ondara::AudioBufferInfo<float>& view) { effect->processAudio (view); };
            clear = [effect] { effect->clearState(); };
            return effect;
        };
    };

    // Each setting lets the spoilt state reach the output, or the check on held below would fail.
    // The reverb needs some wet share, and decimation at 8000 holds a sample for 96000 / 8000 = 12
    // samples, which can carry it into the next block.
    const Case cases[] = {
        { "reverb", makeCase (std::make_shared<Ondara::Reverb<float>>(),
                              [] (auto& r) { r.mix.setParameterValue (0.5f, { 0.0f, 0.0f }); }) },
        { "drive", makeCase (std::make_shared<Ondara::Drive<float>>(),
                             [] (auto& d) { d.offset.setParameterValue (0.5f, { 0.0f, 0.0f }); }) },
        { "decimation", makeCase (std::make_shared<Ondara::Decimation<float>>(),
                                  [] (auto& d) { d.rate.setParameterValue (8000.0f, { 0.0f, 0.0f }); }) },
        { "filter", makeCase (std::make_shared<Ondara::StateVariableFilter<float>>(),
                              [] (auto& f) { f.enabled = 1; f.cutoff.setParameterValue (800.0f, { 0.0f, 0.0f }); }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::function<void (Ondara::AudioBufferInfo<float>&)> process;
        std::function<void()> clear;
        const auto keep = c.make (process, clear);

        // 20 blocks of 512 are 10240 samples, a little over 0.1 s, which gives the parameter ramps
        // time to finish before the state is spoilt.
        Block warm (0.0f);
        for (int i = 0; i < 20; ++i)
            process (warm.view);

        Block spoilt (std::numeric_limits<float>::quiet_NaN());
        process (spoilt.view);

        // (The reverb's delay lines give it back only after their length.)
        bool held = false;
        for (int i = 0; i < 8; ++i)
        {
            Block stillSpoilt (0.0f);
            process (stillSpoilt.view);
            held = held || ! stillSpoilt.allEqual (0.0f);
        }
        // Guards against an empty pass: if nothing had stayed in the state, the silence after
        // clear() would prove nothing.
        ASSERT_TRUE (held) << "the state holds the value";

        {
            // The counter's scope holds just the clear() call, since building a Block allocates
            // its vectors.
            PlinkoraTest::ScopedAllocationCounter counter;
            clear();
            EXPECT_EQ (counter.getAllocations(), 0);
        }

        // As many blocks as it took to see the value come back, so a delay line that kept it would
        // give it away here.
        for (int i = 0; i < 8; ++i)
        {
            Block silence (0.0f);
            process (silence.view);
            EXPECT_TRUE (silence.allEqual (0.0f)) << "block " << i;
        }
    }
}

TEST (Reverb, TellsTheWetPeakOfItsLastRunWhateverTheMix)
{
    Ondara::Reverb<float> reverb;
    reverb.setup (rate, blockSize, 2, 2);   // mix 0: the output is the dry signal

    Block impulse (0.0f);
    impulse.left[0] = impulse.right[0] = 1.0f;
    reverb.processAudio (impulse.view);

    // The delay lines give the impulse back after their length.
    float wet = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        Block tail (0.0f);
        reverb.processAudio (tail.view);
        EXPECT_TRUE (tail.allEqual (0.0f)) << "nothing of the wet signal in the output";
        // The impulse comes back in some of the blocks only, so the largest peak over all eight is
        // kept.
        wet = std::max (wet, reverb.getWetPeak (blockSize));
    }
    EXPECT_GT (wet, 1.0e-3f);

    reverb.clearState();
    for (int i = 0; i < 8; ++i)
    {
        Block after (0.0f);
        reverb.processAudio (after.view);
        // The same impulse would still be echoing here if clearState had left it in the delay
        // lines.
        EXPECT_EQ (reverb.getWetPeak (blockSize), 0.0f);
    }
}
