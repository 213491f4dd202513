#include <benchmark/benchmark.h>

#include "HeldNotesRig.h"
#include "support/InstrumentFixture.h"

#include <chrono>
#include <cmath>

// The reference job that the performance anchor renders, through the whole
// processBlock at 48 kHz in 1024-frame host blocks:
// - one looped mono sample: 2 s at 48 kHz, 16-bit, a 440 Hz sine at half
//   scale (880 whole cycles), looped over the whole file, root key 69;
// - N held notes, keys 30 upward, velocity 100;
// - amplitude envelope: attack 5 ms, no decay, full sustain, release 0.3 s;
// - a 2-pole low-pass at 1 kHz without resonance, held still;
// - everything else as the preset Init sets it.
//
// BM_ReferenceJob reports the share of one core per note count.
// BM_ReferenceJobMarginal renders 0 and 64 notes side by side and reports the
// marginal cost, (time for 64 notes - time for 0 notes) / (64 x host frames),
// in ns per voice-frame at the host rate, and the 64-voice share of one core.

namespace
{
    constexpr double hostRate = 48000.0;
    constexpr int hostBlock = 1024;
    constexpr int fileRate = 48000;
    constexpr int fileFrames = 2 * fileRate;

    /** The sample as the anchor's asset writer makes it: each frame rounded to
        16 bits. The fixture writes 16-bit WAV as value x 32768, so the values
        are handed over as exact multiples of 1 / 32768. */
    juce::AudioBuffer<float> referenceSine()
    {
        juce::AudioBuffer<float> sine (1, fileFrames);
        for (int i = 0; i < fileFrames; ++i)
        {
            const auto v = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / fileRate);
            sine.setSample (0, i, (float) (std::round (v * 32767.0) / 32768.0));
        }
        return sine;
    }

    struct ReferenceJobRig : PlinkoraBench::HeldNotesRig
    {
        explicit ReferenceJobRig (int numNotes) : HeldNotesRig (hostRate, hostBlock)
        {
            PlinkoraTest::InstrumentFolder folder (processor->sampleDownloader.sampleDirectory);
            folder.addWav ("loop.wav", referenceSine(), fileRate, 16);

            const auto patch = PlinkoraTest::DescriptionBuilder()
                                   .settings (R"(NumVoices="64" VoiceStealingEnabled="0")")
                                   .groups (R"(Attack="0.005" Decay="0" Sustain="1" Release="0.3" LoopMode="forward")")
                                   .group()
                                   .sample (R"(Low="C-2" High="G8")",
                                            { "Filename=\"loop.wav\" Root=\"A3\" LoopStart=\"0\" LoopEnd=\""
                                                  + juce::String (fileFrames - 1) + "\" LoopFade=\"0\"" })
                                   .build();

            for (const auto& name : HalcyraAudioProcessor::getInstrumentNameList())
                folder.addDescription (name + ".xml", *patch);
            folder.writeManifest();

            // The low-pass at 1 kHz without resonance.
            start ("Init", numNotes, { { "cutoff", 1000.0f }, { "res", 0.0f } });
        }

        /** Renders one block; returns its time in seconds. */
        double timeBlock()
        {
            const auto start = std::chrono::steady_clock::now();
            processor->processBlock (buffer, midi);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            return elapsed.count();
        }
    };

    constexpr double blockSeconds = hostBlock / hostRate;
}

static void BM_ReferenceJob (benchmark::State& state)
{
    ReferenceJobRig rig ((int) state.range (0));
    if (! rig.loaded)
    {
        state.SkipWithError ("the instrument did not load");
        return;
    }

    double seconds = 0.0;
    for (auto _ : state)
        seconds += rig.timeBlock();

    state.counters["core%"] = 100.0 * seconds / ((double) state.iterations() * blockSeconds);
    state.counters["voices"] = rig.activeVoices;
}
BENCHMARK (BM_ReferenceJob)->ArgName ("notes")->Arg (0)->Arg (1)->Arg (16)->Arg (64)->Unit (benchmark::kMicrosecond);

static void BM_ReferenceJobMarginal (benchmark::State& state)
{
    ReferenceJobRig silent (0), full (64);
    if (! silent.loaded || ! full.loaded)
    {
        state.SkipWithError ("the instrument did not load");
        return;
    }

    // The two renders alternate block by block, so that both see the same
    // machine load.
    double seconds0 = 0.0, seconds64 = 0.0;
    for (auto _ : state)
    {
        seconds0 += silent.timeBlock();
        seconds64 += full.timeBlock();
    }

    const auto blocks = (double) state.iterations();
    state.counters["ns_per_voice_frame"] = 1.0e9 * (seconds64 - seconds0) / (64.0 * blocks * hostBlock);
    state.counters["core%_64"] = 100.0 * seconds64 / (blocks * blockSeconds);
    state.counters["core%_0"] = 100.0 * seconds0 / (blocks * blockSeconds);
    state.counters["voices"] = full.activeVoices;
}
BENCHMARK (BM_ReferenceJobMarginal)->Unit (benchmark::kMicrosecond)->MinTime (2.0);
