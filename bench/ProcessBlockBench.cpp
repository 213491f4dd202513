#include <benchmark/benchmark.h>

#include "HeldNotesRig.h"
#include "support/InstrumentFixture.h"

#include <chrono>

// The whole render road as a host drives it: processBlock at 48 kHz with
// 512-frame blocks, a looping stereo instrument and a number of held notes.
// The counters give the share of one core ("core%", 100 = the whole block
// duration spent rendering), the real-time factor ("realtime": seconds of
// audio per second of rendering) and the share of blocks that skipped the
// effect chain because nothing sounded ("idle%").

namespace
{
    constexpr double hostRate = 48000.0;
    constexpr int hostBlock = 512;

    /** A processor with its own sample folder, playing the same looping
        instrument under every instrument name, with `numNotes` notes held. */
    struct PlayingRig : PlinkoraBench::HeldNotesRig
    {
        PlayingRig (const juce::String& preset, int numNotes) : HeldNotesRig (hostRate, hostBlock)
        {
            writeSampleFolder();
            start (preset, numNotes);
        }

        void writeSampleFolder()
        {
            PlinkoraTest::InstrumentFolder folder (processor->sampleDownloader.sampleDirectory);

            // Two seconds of a stereo tone with some overtones, looped after the first 0.1 s.
            constexpr double fileRate = 44100.0;
            juce::AudioBuffer<float> tone (2, 88200);
            for (int i = 0; i < tone.getNumSamples(); ++i)
            {
                const auto t = juce::MathConstants<double>::twoPi * 220.0 * i / fileRate;
                const auto v = (float) (0.3 * std::sin (t) + 0.1 * std::sin (3.0 * t) + 0.05 * std::sin (5.0 * t));
                tone.setSample (0, i, v);
                tone.setSample (1, i, 0.9f * v);
            }
            folder.addWav ("tones/loop.wav", tone, fileRate);

            const auto patch = PlinkoraTest::DescriptionBuilder()
                                   .settings (R"(NumVoices="64" VoiceStealingEnabled="0")")
                                   .groups (R"(Attack="0.005" Decay="0.2" Sustain="0.8" Release="0.3" LoopMode="forward")")
                                   .group()
                                   .sample (R"(Low="C-2" High="G8")",
                                            { R"(Filename="tones/loop.wav" Root="A2" LoopStart="4410" LoopEnd="88000" LoopFade="441")" })
                                   .build();

            for (const auto& name : HalcyraAudioProcessor::getInstrumentNameList())
                folder.addDescription (name + ".xml", *patch);

            folder.writeManifest();
        }
    };

    const char* const presets[] = { "Init", "Had Too Much", "Interference" };

    /** Runs the timed loop and adds the counters: the time per block against
        the block's duration (512 / 48000 s). */
    template <typename Block>
    void runBlocks (benchmark::State& state, const PlayingRig& rig, Block&& block)
    {
        const auto idleBefore = rig.processor->getNumIdleBlocks();
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
            block();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

        const auto audioSeconds = (double) state.iterations() * hostBlock / hostRate;
        state.counters["core%"] = 100.0 * elapsed.count() / audioSeconds;
        state.counters["realtime"] = audioSeconds / elapsed.count();
        state.counters["voices"] = rig.activeVoices;

        // The share of the blocks that skipped the effect chain (nothing sounding).
        const auto idleBlocks = rig.processor->getNumIdleBlocks() - idleBefore;
        state.counters["idle%"] = state.iterations() > 0 ? 100.0 * (double) idleBlocks / (double) state.iterations() : 0.0;
    }
}

// Arguments: preset (0 Init, 1 "Had Too Much", 2 "Interference"), held notes.
static void BM_ProcessBlock (benchmark::State& state)
{
    PlayingRig rig (presets[state.range (0)], (int) state.range (1));
    if (! rig.loaded)
    {
        state.SkipWithError ("the instrument did not load");
        return;
    }

    runBlocks (state, rig, [&]
    {
        rig.processor->processBlock (rig.buffer, rig.midi);
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
    });

    state.SetLabel (presets[state.range (0)]);
}
BENCHMARK (BM_ProcessBlock)->ArgsProduct ({ { 0, 1, 2 }, { 0, 1, 16, 64 } })->Unit (benchmark::kMicrosecond);

// The sampler's share of the same blocks: only its render of the 1024-frame
// block at 96 kHz (voices, their envelopes and their filters), without the
// processor's LFOs, effect chain, oversampler and gain.
static void BM_ProcessBlockSamplerOnly (benchmark::State& state)
{
    PlayingRig rig (presets[state.range (0)], (int) state.range (1));
    if (! rig.loaded)
    {
        state.SkipWithError ("the instrument did not load");
        return;
    }

    juce::AudioBuffer<float> render (2, 2 * hostBlock);
    juce::MidiBuffer none;

    runBlocks (state, rig, [&]
    {
        render.clear();
        rig.processor->samplerLoader.sampler.renderNextBlock (render, none, 0, render.getNumSamples());
        benchmark::DoNotOptimize (render.getReadPointer (0));
    });

    state.SetLabel (presets[state.range (0)]);
}
BENCHMARK (BM_ProcessBlockSamplerOnly)->ArgsProduct ({ { 0, 1 }, { 16, 64 } })->Unit (benchmark::kMicrosecond);
