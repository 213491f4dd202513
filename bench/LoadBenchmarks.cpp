/*
 * Measures how long SamplerLoader takes to load a description that refers to 100 WAV files. The
 * folder, the files and the description are written once, before timing starts. One prepared
 * loader then loads the same description in each iteration, so later iterations replace an
 * instrument that is already there.
 */
#include <benchmark/benchmark.h>

#include "sampler/SamplerLoader.h"
#include "support/InstrumentFixture.h"
#include "support/TestHome.h"
#include "support/WavFixture.h"

namespace
{
/** An instrument the size of a real one: 100 one-second stereo 24-bit files
    in 10 groups of 10 sounds, 32 voices. */
juce::File writeLargeInstrument (PlinkoraTest::InstrumentFolder& folder)
{
    PlinkoraTest::DescriptionBuilder description;
    description.settings (R"(NumVoices="32")");
    for (int g = 0; g < 10; ++g)
    {
        description.group (R"(LoopMode="forward")");
        for (int s = 0; s < 10; ++s)
        {
            const auto name = "group" + juce::String (g) + "/sample" + juce::String (s) + ".wav";
            // Within a group the sines run from 110 Hz (s = 0) to 1100 Hz (s = 9); 48000 frames at
            // 48 kHz last one second.
            folder.addWav (name, PlinkoraTest::makeSine (2, 48000, 110.0 * (s + 1), 48000.0), 48000.0, 24);
            const auto note = juce::MidiMessage::getMidiNoteName (36 + g * 10 + s, true, true, 3);
            description.sample ("Low=\"" + note + "\" High=\"" + note + "\"",
                                { "Filename=\"" + name + "\" Root=\"" + note + "\"" });
        }
    }
    return folder.addDescription ("Large.xml", *description.build());
}
}

static void BM_LoadNineInstrumentSizedDescription (benchmark::State& state)
{
    PlinkoraTest::ScopedTempFolder temp;
    PlinkoraTest::InstrumentFolder folder (temp.getChildFile ("Samples"));
    const auto description = writeLargeInstrument (folder);

    juce::MPEInstrument instrument;
    SamplerLoader loader (instrument);
    loader.prepareToPlay (96000.0, 1024, 2);

    for (auto _ : state)
        benchmark::DoNotOptimize (loader.LoadFromFile (description));

    state.counters["files"] = 100;
    // Worked out, not measured: 100 files x 48000 frames x 2 channels x 4 bytes = 38.4 MB. It must
    // be changed by hand along with the fixture, as must the file count.
    state.counters["MB decoded"] = 100.0 * 48000 * 2 * sizeof (float) / 1.0e6;
}
// Wall-clock time also covers waiting and work done on other threads, which the main thread's CPU
// time would miss.
BENCHMARK (BM_LoadNineInstrumentSizedDescription)->Unit (benchmark::kMillisecond)->UseRealTime();
