// Cost of the toolkit's effects at the render rate of a 48 kHz host (96 kHz), in
// blocks of 1024 stereo frames, each modulated parameter fed every block with two
// LFO sources in its two slots, as the processor feeds them.
//
//   build/bench/PlinkoraBench --benchmark_filter=Dsp
//
// "per_frame" is the time per stereo frame. Keeping up with 96 000 frames per second
// takes per_frame x 96 000 of one core: 100 ns per frame is 0.96 %.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/Ondara.h"

namespace
{
constexpr double renderRate = 96000.0;
constexpr int blockSize = 1024;
constexpr int numChannels = 2;
constexpr int numSlots = 2;

using Source = Ondara::ModulationSource<float>;

/** Two running LFOs, filled for one block, and a stereo test block. */
struct BenchRig
{
    BenchRig()
    {
        for (auto& lfo : lfos)
        {
            lfo = std::make_shared<Ondara::WaveModulator<float>>();
            lfo->setup (blockSize, renderRate);
        }
        lfos[0]->oscillator.waveform = 0;
        lfos[0]->oscillator.setFrequency (0.7f);
        lfos[1]->oscillator.waveform = 1;
        lfos[1]->oscillator.setFrequency (3.1f);
        for (auto& lfo : lfos)
            lfo->prepareModulationBuffer (blockSize);

        input.setSize (numChannels, blockSize);
        work.setSize (numChannels, blockSize);
        juce::Random random (3);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (c, i, (float) (0.5 * std::sin (i * 0.031 * (c + 1)) + 0.2 * (random.nextFloat() - 0.5f)));

        for (int c = 0; c < numChannels; ++c)
            view.channels.push_back (work.getWritePointer (c));
        view.numSamples = blockSize;
    }

    /** The per-block feed of one modulated parameter: value, two amounts, two sources. */
    void feed (Ondara::ModulationParameter<float>& parameter, float value, float amount1, float amount2)
    {
        parameter.setParameterValue (value, { amount1, amount2 });
        parameter.setModulationSource (lfos[0], 0);
        parameter.setModulationSource (lfos[1], 1);
    }

    void refill()
    {
        for (int c = 0; c < numChannels; ++c)
            work.copyFrom (c, 0, input, c, 0, blockSize);
    }

    std::shared_ptr<Ondara::WaveModulator<float>> lfos[2];
    juce::AudioBuffer<float> input, work;
    Ondara::AudioBufferInfo<float> view;
};

void reportPerFrame (benchmark::State& state, int framesPerIteration)
{
    using Counter = benchmark::Counter;
    const auto invertedRate = Counter::kIsIterationInvariantRate | Counter::kInvert;

    // Time per stereo frame, shown with an SI prefix ("n" is nanoseconds).
    state.SetItemsProcessed ((int64_t) state.iterations() * framesPerIteration);
    state.counters["per_frame"] = Counter (framesPerIteration, invertedRate);
}

struct Decimator
{
    void setup()
    {
        effect.setup (renderRate, blockSize, numChannels, numSlots);
        effect.rate.minValue = 40.0f;
        effect.rate.maxValue = 96000.0f;
    }
    void feed (BenchRig& rig)
    {
        rig.feed (effect.rate, 2.0f * 11025.0f, 0.3f, -0.2f);
        effect.setFilterParameters (0.0f, { 0.0f, 0.0f }, { nullptr, nullptr }, 0.0f, { 0.0f, 0.0f }, { nullptr, nullptr });
    }
    Ondara::Decimation<float> effect;
};

struct Crusher
{
    void setup()
    {
        effect.setup (renderRate, blockSize, numChannels, numSlots);
        effect.bits.minValue = 1.0f;
        effect.bits.maxValue = 32.0f;
    }
    void feed (BenchRig& rig) { rig.feed (effect.bits, 10.0f, -0.25f, 0.15f); }
    Ondara::Bitcrush<float> effect;
};

struct Driver
{
    void setup() { effect.setup (renderRate, blockSize, numChannels, numSlots); }
    void feed (BenchRig& rig)
    {
        rig.feed (effect.gain, juce::Decibels::decibelsToGain (12.0f), 0.2f, -0.1f);
        rig.feed (effect.offset, 0.3f, 0.25f, 0.1f);
    }
    Ondara::Drive<float> effect;
};

struct Reverberator
{
    void setup() { effect.setup (renderRate, blockSize, numChannels, numSlots); }
    void feed (BenchRig& rig)
    {
        rig.feed (effect.roomSize, 0.6f, 0.2f, -0.1f);
        rig.feed (effect.mix, 0.35f, 0.3f, 0.2f);
    }
    Ondara::Reverb<float> effect;
};

struct Filter
{
    void setup()
    {
        effect.setup (renderRate, blockSize, numChannels, numSlots);
        effect.enabled = 1;
        effect.filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    }
    void feed (BenchRig& rig)
    {
        rig.feed (effect.cutoff, 2000.0f, 0.4f, -0.3f);
        rig.feed (effect.resonance, 30.0f, 0.2f, 0.1f);
    }
    Ondara::StateVariableFilter<float> effect;
};

template <typename Effect>
void BM_DspEffect (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    BenchRig rig;
    Effect effect;
    effect.setup();

    for (auto _ : state)
    {
        rig.refill();
        effect.feed (rig);
        effect.effect.processAudio (rig.view);
        benchmark::DoNotOptimize (rig.work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportPerFrame (state, blockSize);
}

// The per-voice filter as a voice runs it: one single-frame view per output frame.
void BM_DspStateVariableFilterPerFrame (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    BenchRig rig;
    Filter filter;
    filter.setup();
    Ondara::AudioBufferInfo<float> frame;
    frame.channels.resize (numChannels);
    frame.numSamples = 1;

    for (auto _ : state)
    {
        rig.refill();
        filter.feed (rig);
        for (int i = 0; i < blockSize; ++i)
        {
            for (int c = 0; c < numChannels; ++c)
                frame.channels[(size_t) c] = rig.work.getWritePointer (c) + i;
            filter.effect.processAudio (frame);
        }
        benchmark::DoNotOptimize (rig.work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportPerFrame (state, blockSize);
}

// The global chain in render order, fed like the processor feeds it.
void BM_DspGlobalChain (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    BenchRig rig;
    Decimator decimation;
    Crusher bitcrush;
    Driver drive;
    Reverberator reverb;
    decimation.setup();
    bitcrush.setup();
    drive.setup();
    reverb.setup();

    for (auto _ : state)
    {
        rig.refill();
        decimation.feed (rig);
        decimation.effect.processAudio (rig.view);
        bitcrush.feed (rig);
        bitcrush.effect.processAudio (rig.view);
        drive.feed (rig);
        drive.effect.processAudio (rig.view);
        reverb.feed (rig);
        reverb.effect.processAudio (rig.view);
        benchmark::DoNotOptimize (rig.work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportPerFrame (state, blockSize);
}

// One modulated parameter with both slots fed, read once per sample of a channel.
void BM_DspModulatedParameter (benchmark::State& state)
{
    BenchRig rig;
    Ondara::ModulationParameter<float> parameter;
    parameter.setup (renderRate, numChannels, 0.5f, 0.05f, numSlots, 1.0f);
    parameter.minValue = 0.0f;
    parameter.maxValue = 1.0f;

    for (auto _ : state)
    {
        rig.feed (parameter, 0.4f, 0.3f, -0.2f);
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i)
            sum += parameter.getNextModulatedParameterValue (0, i);
        benchmark::DoNotOptimize (sum);
    }

    reportPerFrame (state, blockSize);
}

// Filling both LFO buffers for one block.
void BM_DspLfoPair (benchmark::State& state)
{
    BenchRig rig;
    for (auto _ : state)
    {
        for (auto& lfo : rig.lfos)
            lfo->prepareModulationBuffer (blockSize);
        benchmark::DoNotOptimize (rig.lfos[1]->buffer.data());
        benchmark::ClobberMemory();
    }

    reportPerFrame (state, blockSize);
}
}

BENCHMARK_TEMPLATE (BM_DspEffect, Decimator);
BENCHMARK_TEMPLATE (BM_DspEffect, Crusher);
BENCHMARK_TEMPLATE (BM_DspEffect, Driver);
BENCHMARK_TEMPLATE (BM_DspEffect, Reverberator);
BENCHMARK_TEMPLATE (BM_DspEffect, Filter);
BENCHMARK (BM_DspStateVariableFilterPerFrame);
BENCHMARK (BM_DspGlobalChain);
BENCHMARK (BM_DspModulatedParameter);
BENCHMARK (BM_DspLfoPair);
