#include "fuzz/SamplerFuzzEntries.h"

#include "sampler/SamplerLoader.h"
#include "support/InstrumentFixture.h"
#include "support/TestHome.h"
#include "support/WavFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

namespace PlinkoraFuzz
{
namespace
{
    /** A broken promise: a finding for the fuzzer, a crash for the test suite. */
    void check (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "Fuzz check failed: %s\n", what);
            std::abort();
        }
    }

    /** The loader's diagnostic lines go nowhere while an input runs: one line
        per input would cost more than the input itself. */
    struct QuietOutput
    {
        QuietOutput() : previous (std::cout.rdbuf (discarded.rdbuf())) {}
        ~QuietOutput() { std::cout.rdbuf (previous); }

        std::ostringstream discarded;
        std::streambuf* previous;
    };

    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
    constexpr juce::int64 fuzzMemoryBudget = (juce::int64) 64 * 1024 * 1024;

    /** An instrument folder that lives as long as the process, with a few
        small audio files a fuzzed description may name. */
    struct FixtureFolder
    {
        FixtureFolder()
        {
            folder.addWav ("a.wav", PlinkoraTest::makeRamp (1, 100));
            folder.addWav ("s.wav", PlinkoraTest::makeSine (2, 3000, 441.0, rate));
            folder.addWav ("one.wav", PlinkoraTest::makeRamp (1, 1, 0.5f));
        }

        PlinkoraTest::ScopedTempFolder temp { "plinkora-fuzz" };
        PlinkoraTest::InstrumentFolder folder { temp.getChildFile ("Samples") };
    };

    FixtureFolder& fixtureFolder()
    {
        static FixtureFolder f;
        return f;
    }

    /** A loader that lives as long as the process (its thread and formats
        are made once). */
    struct FixtureLoader
    {
        FixtureLoader()
        {
            loader.memoryBudget = fuzzMemoryBudget;
            loader.prepareToPlay (rate, blockSize, 2);
        }

        juce::MPEInstrument instrument;
        SamplerLoader loader { instrument };
    };

    FixtureLoader& fixtureLoader()
    {
        static FixtureLoader l;
        return l;
    }

    bool load (SamplerLoader& loader, const juce::File& description)
    {
        try
        {
            return loader.LoadFromFile (description);
        }
        catch (const SampleLoadError&)
        {
            return false;   // "Unable to load sample": a file without frames
        }
    }

    /** What the loader promises about every sound and sample it built. */
    void checkBank (const SamplerLoader& loader)
    {
        check (loader.sampler.getNumVoices() <= InstrumentDescription::maxNumVoices, "voice count within its limit");

        for (const auto& group : loader.sampler.groups)
        {
            for (const auto& sound : group->sounds)
            {
                const auto& adsr = sound->adsr;
                check (adsr.attack >= 0.0f && adsr.attack <= SamplerLoader::maxEnvelopeSeconds
                       && adsr.decay >= 0.0f && adsr.decay <= SamplerLoader::maxEnvelopeSeconds
                       && adsr.release >= 0.0f && adsr.release <= SamplerLoader::maxEnvelopeSeconds
                       && adsr.sustain >= 0.0f && adsr.sustain <= 1.0f, "envelope within its ranges");

                for (const auto& sample : sound->samples)
                {
                    check (sample->length > 0 && sample->buffer.getNumSamples() == sample->length + Sample::numSilentFrames,
                           "sample sized by its frames and padding");
                    check (sample->loopStart >= 0 && sample->loopEnd < sample->length && sample->loopStart <= sample->loopEnd,
                           "loop inside the sample");
                    check (std::isfinite (sample->rootFrequency) && sample->rootFrequency > 0.0, "root frequency finite");
                    check (sample->gain >= 0.0f && sample->gain <= SamplerLoader::maxGain, "gain within its range");

                    for (int c = 0; c < sample->buffer.getNumChannels(); ++c)
                        for (int i = 0; i < sample->buffer.getNumSamples(); ++i)
                        {
                            const auto v = sample->buffer.getSample (c, i);
                            check (std::isfinite (v) && std::abs (v) <= Sample::maxMagnitude, "decoded value finite and bounded");
                        }
                }
            }
        }
    }

    void checkFinite (const juce::AudioBuffer<float>& out)
    {
        for (int c = 0; c < out.getNumChannels(); ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                check (std::isfinite (out.getSample (c, i)), "output finite");
    }

    /** Renders one block of the sampler with the given MIDI. */
    void render (MPESynth& synth, const juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> out (2, blockSize);
        out.clear();
        synth.renderNextBlock (out, midi, 0, blockSize);
        checkFinite (out);
    }

    /** All Sound Off, then no voice may be active. */
    void checkAllSoundOffFreesEveryVoice (MPESynth& synth)
    {
        juce::MidiBuffer stop;
        stop.addEvent (juce::MidiMessage::allSoundOff (1), 0);
        render (synth, stop);

        for (int i = 0; i < synth.getNumVoices(); ++i)
            check (! synth.getVoice (i)->isActive(), "every voice free after All Sound Off");
    }

    /** A few notes of the loaded instrument, a few blocks long. */
    void playSomeNotes (SamplerLoader& loader)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOn (3, 24, (juce::uint8) 127), 3);
        midi.addEvent (juce::MidiMessage::pitchWheel (3, 0), 5);
        render (loader.sampler, midi);

        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOff (2, 60, (juce::uint8) 64), 7);
        render (loader.sampler, midi);
        render (loader.sampler, {});

        checkAllSoundOffFreesEveryVoice (loader.sampler);
    }

    juce::MemoryBlock bytesOf (const std::uint8_t* data, std::size_t size)
    {
        return size > 0 ? juce::MemoryBlock (data, size) : juce::MemoryBlock();
    }
}

//==============================================================================
void loadDescription (const std::uint8_t* data, std::size_t size)
{
    auto& folder = fixtureFolder().folder;
    auto& loader = fixtureLoader().loader;
    const QuietOutput quiet;

    const auto description = folder.addFile ("Fuzz.xml", bytesOf (data, size));

    if (load (loader, description))
    {
        checkBank (loader);
        playSomeNotes (loader);
    }
}

void loadAudioFile (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;

    static const char* const extensions[] = { ".wav", ".aif", ".flac", ".ogg" };
    const juce::String name = juce::String ("fuzz") + extensions[data[0] % 4];

    auto& folder = fixtureFolder().folder;
    auto& loader = fixtureLoader().loader;
    const QuietOutput quiet;

    folder.addFile (name, bytesOf (data + 1, size - 1));

    auto builder = PlinkoraTest::DescriptionBuilder().settings (R"(NumVoices="4")")
                       .sample (R"(LoopMode="forward")", { R"(Filename=")" + name + "\" LoopStart=\"1\" LoopEnd=\"100000\"" });
    const auto description = folder.addDescription ("Audio.xml", *builder.build());

    if (load (loader, description))
    {
        checkBank (loader);
        playSomeNotes (loader);
    }
}

//==============================================================================
namespace
{
    /** The fixture instrument of the MIDI target: one sound per loop mode,
        each with a short stereo file and a one-frame file, loaded once. */
    struct MidiFixture
    {
        MidiFixture()
        {
            auto& folder = fixtureFolder().folder;
            auto builder = PlinkoraTest::DescriptionBuilder().settings (R"(NumVoices="8")");
            const char* const modes[] = { "none", "forward", "pingpong", "oneshot", "noteoff" };

            // Every sound covers every note: a note starts a layer of each mode.
            for (const auto* mode : modes)
                builder.group().sample ("LoopMode=\"" + juce::String (mode) + "\" Release=\"0.01\"",
                                        { R"(Filename="s.wav" LoopStart="100" LoopEnd="2500" LoopFade="200" Root="A3")",
                                          R"(Filename="one.wav" Root="G8")" });

            const auto description = folder.addDescription ("Midi.xml", *builder.build());
            const QuietOutput quiet;
            check (load (instrumentLoader, description), "the MIDI fixture instrument loads");
        }

        juce::MPEInstrument instrument;
        SamplerLoader instrumentLoader { instrument };
    };

    MidiFixture& midiFixture()
    {
        static MidiFixture f;
        return f;
    }

    /** Data bytes of a channel message by its status. */
    int numDataBytes (int status) noexcept
    {
        const auto type = status & 0xf0;
        return type == 0xc0 || type == 0xd0 ? 1 : 2;
    }
}

void playMidi (const std::uint8_t* data, std::size_t size)
{
    auto& fixture = midiFixture();

    // A fresh instrument and sampler per input, so that no pedal, layout or
    // voice of an earlier input carries over; the sounds are shared.
    juce::MPEInstrument instrument;
    juce::MPEZoneLayout layout;
    layout.setLowerZone (15, 48, 2);
    instrument.setZoneLayout (layout);

    MPESampler sampler (instrument);
    for (int i = 0; i < 8; ++i)
        sampler.addVoice (new MPESamplerVoice (rate, blockSize, 2));
    sampler.maxVoices = 8;
    sampler.shouldStealVoices = (size % 2) == 0;
    sampler.groups = fixture.instrumentLoader.sampler.groups;
    sampler.setCurrentPlaybackSampleRate (rate);

    // Byte 0xff ends a block; any other byte starts a channel message (its
    // status bit set), followed by its position in the block and its data.
    juce::MidiBuffer midi;
    int numBlocks = 0;

    for (std::size_t i = 0; i < size && numBlocks < 64;)
    {
        const auto first = data[i++];

        if (first == 0xff)
        {
            render (sampler, midi);
            midi.clear();
            ++numBlocks;
            continue;
        }

        auto status = first | 0x80;
        if (status >= 0xf0)
            status = 0xb0 | (status & 0x0f);    // system messages become controllers

        const auto position = i < size ? data[i++] % blockSize : 0;
        std::uint8_t bytes[3] = { (std::uint8_t) status, 0, 0 };

        for (int b = 1; b <= numDataBytes (status); ++b)
            bytes[b] = i < size ? (std::uint8_t) (data[i++] & 0x7f) : 0;

        midi.addEvent (juce::MidiMessage (bytes, 1 + numDataBytes (status)), position);
    }

    render (sampler, midi);
    checkAllSoundOffFreesEveryVoice (sampler);
}
}
