/*
 * Checks that changing parameters and modulation sources and processing audio do no heap
 * allocation. The counter counts from its construction, so whatever may allocate, such as setup,
 * the test signal and the channel list, comes before it. A separate test shows that the counter
 * does register an allocation, without which a count of 0 would prove nothing.
 */
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/DspTestSupport.h"

namespace
{
using PlinkoraTest::ScopedAllocationCounter;
using PlinkoraTest::TestSignal;

constexpr double rate = 96000.0;
constexpr int block = 512;

TEST (RealTime, CounterSeesAnAllocation)
{
    ScopedAllocationCounter counter;
    auto p = std::make_unique<int> (3);
    EXPECT_EQ (counter.getCount(), 1);
}

/** Feeds and runs every effect for a few blocks the way the processor's render does,
    counting heap allocations from the first feed to the last sample. */
TEST (RealTime, FeedingAndProcessingNeverAllocate)
{
    auto lfoA = std::make_shared<Ondara::WaveModulator<float>>();
    auto lfoB = std::make_shared<Ondara::WaveModulator<float>>();
    lfoA->setup (block, rate);
    lfoB->setup (block, rate);
    lfoA->oscillator.waveform = 0;
    lfoB->oscillator.waveform = 3;

    Ondara::Decimation<float> decimation;
    Ondara::Bitcrush<float> bitcrush;
    Ondara::Drive<float> drive;
    Ondara::Reverb<float> reverb;
    auto filter = std::make_shared<Ondara::StateVariableFilter<float>>();
    decimation.setup (rate, block, 2, 2);
    bitcrush.setup (rate, block, 2, 2);
    drive.setup (rate, block, 2, 2);
    reverb.setup (rate, block, 2, 2);
    filter->setup (rate, block, 2, 2);
    filter->enabled = 1;

    TestSignal signal (2, block);
    signal.fill ([] (int c, int i) { return (float) std::sin (0.01 * i * (c + 1)); });
    auto view = signal.view();
    Ondara::AudioBufferInfo<float> frame;
    // Sized here because resize may allocate; the loop only overwrites the two pointers.
    frame.channels.resize (2);
    frame.numSamples = 1;

    ScopedAllocationCounter counter;

    for (int b = 0; b < 4; ++b)
    {
        lfoA->oscillator.increment = 0.0001f * (float) (b + 1);
        lfoA->prepareModulationBuffer (block);
        lfoB->prepareModulationBuffer (block);

        for (auto* parameter : { &decimation.rate, &bitcrush.bits, &drive.gain, &drive.offset, &reverb.roomSize, &reverb.mix,
                                 &filter->cutoff, &filter->resonance })
        {
            // Puts each value 40 % of the way up its own range, while the second slot's amount
            // goes 0, -0.2, -0.4, -0.6 over the four blocks.
            parameter->setParameterValue (parameter->minValue + 0.4f * (parameter->maxValue - parameter->minValue), { 0.3f, -0.2f * (float) b });
            parameter->setModulationSource (lfoA, 0);
            // Block 2 empties the second slot and block 3 fills it again, so both changes are
            // counted. The local lfoB still owns the modulator, so emptying the slot cannot free
            // it.
            parameter->setModulationSource (b == 2 ? nullptr : lfoB, 1);
        }
        decimation.setFilterParameters (0.0f, { 0.0f, 0.0f }, { nullptr, nullptr }, 0.0f, { 0.0f, 0.0f }, { nullptr, nullptr });

        decimation.processAudio (view);
        bitcrush.processAudio (view);
        drive.processAudio (view);
        reverb.processAudio (view);

        for (int i = 0; i < block; ++i)
        {
            // The frame holds one sample, so moving its pointers steps the filter through the
            // block in place.
            frame.channels[0] = signal[0].data() + i;
            frame.channels[1] = signal[1].data() + i;
            filter->processAudio (frame);
        }
    }

    EXPECT_EQ (counter.getCount(), 0);
}
}
