/*
 * Times voice allocation in the MPE synth and the envelope's per-sample cost with Google
 * Benchmark. The two voice benchmarks build a synth full of voices that render nothing, then send
 * notes to its instrument, so no audio work enters the figures. Setup stays outside the timed
 * loops. One item is a note-on and note-off pair in the voice benchmarks and a single sample in
 * the envelope one.
 */
#include <benchmark/benchmark.h>

#include "sampler/ADSR.h"
#include "sampler/MPESynth.h"

namespace
{
    struct IdleVoice : public MPESynthVoiceBase
    {
        void noteStarted() override {}
        // With a tail allowed the voice keeps its note, and as rendering does nothing either, it
        // stays in release until it is reused.
        void noteStopped (bool allowTailOff) override { if (! allowTailOff) clearCurrentNote(); }
        void notePressureChanged() override {}
        void notePitchbendChanged() override {}
        void noteTimbreChanged() override {}
        void noteKeyStateChanged() override {}
        void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    };

    struct Manager
    {
        explicit Manager (int numVoices)
        {
            for (int i = 0; i < numVoices; ++i)
                synth.addVoice (new IdleVoice());
            synth.maxVoices = numVoices;
            synth.shouldStealVoices = true;
            synth.setCurrentPlaybackSampleRate (96000.0);
        }

        // Declared before the synth, which is built on it and so must be destroyed first.
        juce::MPEInstrument instrument { juce::MPEZone (juce::MPEZone::Type::lower, 15) };
        MPESynth synth { instrument };
    };
}

// One note-on and its note-off through the MPE instrument, voices mostly
// releasing (so found free or stolen from released notes).
static void BM_VoiceManagerNoteOnOff (benchmark::State& state)
{
    Manager m ((int) state.range (0));
    int i = 0;

    for (auto _ : state)
    {
        const int channel = 2 + i % 15;
        // As 7 and 48 share no factor, all 48 notes from 36 to 83 come up before one repeats: 36,
        // 43, 50 and so on, with i = 7 giving 37.
        const int note = 36 + (i * 7) % 48;
        m.instrument.noteOn (channel, note, juce::MPEValue::from7BitInt (100));
        m.instrument.noteOff (channel, note, juce::MPEValue::from7BitInt (64));
        ++i;
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_VoiceManagerNoteOnOff)->Arg (8)->Arg (64);

// Every voice held: each new note runs the whole steal search.
static void BM_VoiceManagerStealFromHeldNotes (benchmark::State& state)
{
    const auto numVoices = (int) state.range (0);
    Manager m (numVoices);

    for (int v = 0; v < numVoices; ++v)
        m.instrument.noteOn (2 + v % 15, 20 + v, juce::MPEValue::from7BitInt (100));

    int i = 0;
    for (auto _ : state)
    {
        // Each press replaces one held note, so the instrument's note list stays the same size.
        const int channel = 2 + i % 15;
        const int note = 20 + (i % numVoices);
        m.instrument.noteOff (channel, note, juce::MPEValue::from7BitInt (64));
        m.instrument.noteOn (channel, note, juce::MPEValue::from7BitInt (100));
        ++i;
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_VoiceManagerStealFromHeldNotes)->Arg (8)->Arg (64);

static void BM_EnvelopePerSample (benchmark::State& state)
{
    ADSR env;
    env.setSampleRate (96000.0);
    env.setParameters ({ 0.01f, 0.05f, 0.5f, 0.02f });
    int n = 0;

    for (auto _ : state)
    {
        // A cycle is 12000 samples, 0.125 s at 96 kHz: note-on at 0, note-off at 9600, then 2400
        // samples before the next note-on.
        if (n == 0)
            env.noteOn();
        else if (n == 9600)
            env.noteOff();

        benchmark::DoNotOptimize (env.getNextSample());
        n = (n + 1) % 12000;
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_EnvelopePerSample);
