/*
 * Measures what the sampler spends per voice and output frame, with the voice filter absent, idle
 * in its modulation slots or fully routed. RenderRig builds one looped sound, adds the voices and
 * starts one held note per voice through the MPE instrument. The timed loop then repeats clear,
 * feed and render on blocks of 1024 frames. The feed has to come before the render, because it
 * fills the LFO buffer and sets the filter values for that block.
 */
#include <benchmark/benchmark.h>

#include "sampler/MPESampler.h"

namespace
{
    /** A looped stereo sine, decoded from an in-memory float WAV. */
    std::unique_ptr<Sample> makeStereoSine (double fileRate, int numFrames, double frequency)
    {
        juce::AudioBuffer<float> content (2, numFrames);
        for (int i = 0; i < numFrames; ++i)
        {
            const auto v = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / fileRate);
            // The second channel is the first one inverted, so the two channels carry different
            // data.
            content.setSample (0, i, v);
            content.setSample (1, i, -v);
        }

        juce::MemoryBlock wavData;
        juce::WavAudioFormat wav;
        {
            // The writer owns its output stream and completes the WAV header when it is destroyed.
            // The inner scope forces that before wavData is read back.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (wavData, false),
                                                                                 fileRate, 2, 32, {}, 0));
            writer->writeFromAudioSampleBuffer (content, 0, numFrames);
        }

        // The input stream reads wavData in place, without a copy. Reader and data both end with
        // this function, so Sample must have taken what it needs by the time its constructor
        // returns.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (wavData, false), true));
        return std::make_unique<Sample> (*reader, frequency, 1.0f, 1000, numFrames - 1000, -1);
    }

    constexpr double voiceRate = 96000.0;     // twice a 48 kHz host
    constexpr int blockSize = 1024;           // twice a 512-frame host block

    /** The per-voice filter's feed: none, a filter fed its settings with empty
        slots (as Init routes it), or one whose cutoff follows the voice's
        envelope A and an LFO and whose resonance follows the voice's key. */
    enum class Filter { none, unrouted, routed };

    struct RenderRig
    {
        // Sets up the sound, then all the voices, then the filters and notes. The voices and their
        // limit are in place before the first noteOn, so there is one voice for each note.
        RenderRig (int numVoices, Filter filterMode) : mode (filterMode)
        {
            auto sound = std::make_shared<MPESamplerSound>();
            sound->adsr = { 0.0f, 0.0f, 1.0f, 1.0f };
            sound->loopMode = MPESamplerSound::forward;
            // The range covers the keys played below, 30 to 93 with 64 voices, so this one sound
            // serves them all.
            sound->minNote = 0;
            sound->maxNote = 128;
            sound->maxVelocity = 1.0f;
            sound->samples.push_back (makeStereoSine (48000.0, 96000, 220.0));
            auto group = std::make_shared<MPESamplerGroup>();
            group->sounds.push_back (sound);
            sampler.groups.push_back (group);

            for (int i = 0; i < numVoices; ++i)
                sampler.addVoice (new MPESamplerVoice (voiceRate, blockSize, 2));

            sampler.maxVoices = numVoices;
            sampler.setCurrentPlaybackSampleRate (voiceRate);

            for (int i = 0; i < numVoices; ++i)
            {
                auto* voice = static_cast<MPESamplerVoice*> (sampler.getVoice (i));

                if (mode != Filter::none)
                {
                    auto filter = std::make_shared<Ondara::StateVariableFilter<float>>();
                    filter->setup (voiceRate, blockSize, 2, 2);
                    filter->enabled = 1;
                    // The voice and the rig share the same filter object. Entry i of filters
                    // belongs to voice i, and feedFilters() relies on that match.
                    voice->effects = { filter };
                    filters.push_back (filter);
                }

                // Channels run from 2 to 16, the 15 member channels of the lower zone, and then
                // start over: note 14 is key 44 on channel 16, note 15 is key 45 on channel 2.
                // Keys keep rising, so notes that share a channel still differ in key.
                instrument.noteOn (2 + i % 15, 30 + i, juce::MPEValue::from7BitInt (100));
            }
        }

        /** What the processor does before each render: fills the LFO, then
            feeds every voice's filter its value, amounts and slot sources. */
        void feedFilters()
        {
            // Without filters the LFO is not filled either, so this mode times the voices alone.
            if (mode == Filter::none)
                return;

            lfo->oscillator.setFrequency (2.0f);
            // Filled once per block and shared by all the filters, so its cost per voice shrinks
            // as voices are added.
            lfo->prepareModulationBuffer (blockSize);

            for (int i = 0; i < (int) filters.size(); ++i)
            {
                auto* voice = static_cast<MPESamplerVoice*> (sampler.getVoice (i));
                auto& filter = *filters[(size_t) i];

                if (mode == Filter::routed)
                {
                    filter.cutoff.setParameterValue (1000.0f, { 0.5f, 0.3f });
                    filter.cutoff.setModulationSource (voice->envelopeSources[0], 0);
                    filter.cutoff.setModulationSource (lfo, 1);
                    filter.resonance.setParameterValue (20.0f, { 0.4f, 0.0f });
                    filter.resonance.setModulationSource (voice->noteSource, 0);
                    // The second resonance slot is emptied explicitly and its amount is 0, so the
                    // key is the only source here.
                    filter.resonance.setModulationSource (nullptr, 1);
                }
                else
                {
                    // The same six calls as in the routed case, with zero amounts and null
                    // sources, so the two modes differ in modulation and values, not in the number
                    // of feeding calls.
                    filter.cutoff.setParameterValue (1000.0f, { 0.0f, 0.0f });
                    filter.cutoff.setModulationSource (nullptr, 0);
                    filter.cutoff.setModulationSource (nullptr, 1);
                    filter.resonance.setParameterValue (0.0f, { 0.0f, 0.0f });
                    filter.resonance.setModulationSource (nullptr, 0);
                    filter.resonance.setModulationSource (nullptr, 1);
                }
            }
        }

        Filter mode;
        // Must stay above the sampler, which is constructed from a reference to it; members are
        // built in order of declaration and destroyed in reverse.
        juce::MPEInstrument instrument { juce::MPEZone (juce::MPEZone::Type::lower, 15) };
        MPESampler sampler { instrument };
        std::vector<std::shared_ptr<Ondara::StateVariableFilter<float>>> filters;
        std::shared_ptr<Ondara::WaveModulator<float>> lfo = [] {
            auto l = std::make_shared<Ondara::WaveModulator<float>>();
            // The block size comes first here, while the filter's setup() takes the rate first.
            l->setup (blockSize, voiceRate);
            return l;
        }();
    };
}

// Render cost per voice and output frame: items are voice-frames. The second
// argument is the filter: 0 none, 1 fed as Init feeds it, 2 routed to the
// voice's envelope A and key and to an LFO.
static void BM_SamplerVoiceRender (benchmark::State& state)
{
    const auto numVoices = (int) state.range (0);
    // The cast depends on the order of the enumerators: 0 none, 1 unrouted, 2 routed.
    RenderRig rig (numVoices, (Filter) state.range (1));

    juce::AudioBuffer<float> out (2, blockSize);
    // Stays empty, since the notes were already started in the rig's constructor.
    const juce::MidiBuffer noMidi;

    for (auto _ : state)
    {
        // Clearing and feeding happen inside the timed loop, so both count towards the result.
        out.clear();
        rig.feedFilters();
        rig.sampler.renderNextBlock (out, noMidi, 0, blockSize);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize * numVoices);
    // The inverted rate is time divided by (iterations x frames x voices). With 16 voices an
    // iteration covers 16384 voice-frames, so 163.84 microseconds per iteration gives 10 ns.
    state.counters["ns_per_voice_frame"] = benchmark::Counter ((double) blockSize * numVoices,
                                                               benchmark::Counter::kIsIterationInvariantRate
                                                                   | benchmark::Counter::kInvert);
}
// Runs all nine combinations of three voice counts and three filter modes.
BENCHMARK (BM_SamplerVoiceRender)
    ->ArgNames ({ "voices", "filter" })
    ->ArgsProduct ({ { 1, 16, 64 }, { 0, 1, 2 } });
