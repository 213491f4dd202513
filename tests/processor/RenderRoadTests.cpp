/*
 * Drives the processor block by block and checks what reaches the output, the voices and the
 * loader. A rendered block notices a changed instrument and asks for a load; until that is done
 * the output stays silent, though MIDI is still followed. The loader thread builds the voices and
 * their filters, and a later block takes them into use. LoaderGate holds the loader back for the
 * length of a scope, so the state during a load can be checked without a race, and
 * renderUntilLoaded then carries on to the end of the load.
 */
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/PlayingProcessor.h"

using namespace juce;
using namespace PlinkoraTest;

namespace
{
    // In the lower MPE zone channel 1 is the master and channel 2 the first member. The tests
    // therefore send notes on channel 2 and up, and messages meant for the whole zone on channel
    // 1.
    MidiMessage noteOn (int note = 69, int channel = 2) { return MidiMessage::noteOn (channel, note, (uint8) 100); }
    MidiMessage noteOff (int note = 69, int channel = 2) { return MidiMessage::noteOff (channel, note, (uint8) 64); }

    /** A description of the standard test sound (its audio file written
        separately) with the given number of voices. */
    void addDescription (InstrumentFolder& folder, const String& name, int numVoices)
    {
        // Zero attack and decay with full sustain make a note sound from its start, and the short
        // release of 0.01 seconds lets tests wait only a few blocks for its end.
        const auto patch = DescriptionBuilder()
                               .settings ("NumVoices=\"" + String (numVoices) + "\"")
                               .groups (R"(Attack="0" Decay="0" Sustain="1" Release="0.01")")
                               .group()
                               .sample (R"(Low="C-2" High="G8")", { R"(Filename="tones/ramp.wav" Root="A3" Gain="0.5")" })
                               .build();
        folder.addDescription (name, *patch);
    }

    int numActiveVoices (HalcyraAudioProcessor& p)
    {
        int n = 0;
        for (auto* voice : p.samplerLoader.getVoices())
            n += voice->isActive() ? 1 : 0;
        return n;
    }
}

//==============================================================================
TEST (ThreadedRenderPreparation, RendersAtTwiceTheHostRateAndLoadsInitOnlyOnce)
{
    PlayingProcessor p;
    p.writeInstruments ({ "Typewriter.xml" });
    // Set before the first preparation on purpose: loading "Init" has to overwrite it with 22000,
    // whereas the same value set before the second preparation below has to survive.
    p.set ("cutoff", 700.0f);
    p.prepare (44100.0, 512);
    auto& proc = *p.processor;

    EXPECT_EQ (p.get ("cutoff"), 22000.0f) << "the first preparation loads \"Init\"";
    EXPECT_EQ (proc.oversampledRate, 88200.0);
    EXPECT_EQ (proc.oversampledBlockSize, 1024);
    EXPECT_EQ (proc.bitcrush.bits.minValue, 1.0f);
    EXPECT_EQ (proc.bitcrush.bits.maxValue, 32.0f);
    // These limits are twice the 20 and 48000 of the sRate parameter, in step with the doubled
    // render rate. They do not follow the host rate, which is 44100 here. The bit limits above
    // equal the parameter's own range.
    EXPECT_EQ (proc.decimation.rate.minValue, 40.0f);
    EXPECT_EQ (proc.decimation.rate.maxValue, 96000.0f);

    // 3 and 4 are the places of LFO A and LFO B in the list of modulation choices. Their buffers
    // must hold a whole oversampled block, so 512 host samples need 1024 values.
    for (int index : { 3, 4 })
    {
        const auto lfo = proc.getModSource (index, nullptr);
        ASSERT_NE (lfo, nullptr);
        EXPECT_EQ (lfo->buffer.size(), 1024u);
        EXPECT_EQ (lfo->sampleRate, 88200.0);
    }

    ASSERT_TRUE (p.renderUntilLoaded());
    ASSERT_EQ (proc.samplerLoader.getVoices().size(), (size_t) TestInstrument::numVoices);
    for (auto* voice : proc.samplerLoader.getVoices())
    {
        EXPECT_EQ (voice->currentSampleRate, 88200.0);
        EXPECT_EQ (voice->voiceBuffer.getNumSamples(), 1024);
    }

    // A new preparation keeps the parameters and re-prepares everything.
    p.set ("cutoff", 700.0f);
    p.prepare (48000.0, 256);
    EXPECT_EQ (p.get ("cutoff"), 700.0f);
    EXPECT_EQ (proc.oversampledRate, 96000.0);
    EXPECT_EQ (proc.getModSource (3, nullptr)->buffer.size(), 512u);

    for (size_t i = 0; i < proc.samplerLoader.getVoices().size(); ++i)
    {
        auto* voice = proc.samplerLoader.getVoices()[i];
        EXPECT_EQ (voice->currentSampleRate, 96000.0);
        EXPECT_EQ (voice->voiceBuffer.getNumSamples(), 512);
        ASSERT_EQ (voice->effects.size(), 1u);
        // Voices and filters are paired by index: voice i must run through filter i, and both must
        // have been prepared at the new rate.
        EXPECT_EQ (voice->effects[0], proc.voiceFilters[i]);
        EXPECT_EQ (proc.voiceFilters[i]->spec.sampleRate, 96000.0);
    }
}

//==============================================================================
TEST (ThreadedRenderGates, AMissingSampleFolderIsCheckedOffTheAudioThreadAndStaysSilent)
{
    PlayingProcessor p;
    const auto sampleFolder = p.processor->sampleDownloader.sampleDirectory;
    // The folder is removed before the preparation, so the first check for samples already finds
    // it missing.
    sampleFolder.deleteRecursively();
    p.prepare (48000.0, 256);
    auto& proc = *p.processor;

    {
        // With the loader held back, a folder that appeared inside this scope could only have been
        // made by the rendering thread.
        LoaderGate gate (*proc.samplerLoader.threadPool);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (peak (p.render ({ { noteOn(), 0 } })), 0.0f);

        // The check creates a missing folder: it has not run on this thread.
        EXPECT_FALSE (sampleFolder.exists());
    }

    ASSERT_TRUE (p.waitForLoader());
    EXPECT_TRUE (sampleFolder.isDirectory());

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (peak (p.render ({ { noteOn (60 + i), 10 } })), 0.0f);

    // The nine instruments have the indices 0 to 8, so 9 stands for none of them. Together with
    // the empty job queue and voice list, this shows that the blocks with notes started no load.
    EXPECT_EQ (proc.currentInstrument, 9);
    EXPECT_EQ (proc.samplerLoader.threadPool->getNumJobs(), 0);
    EXPECT_TRUE (proc.samplerLoader.getVoices().empty());
}

TEST (ThreadedRenderGates, EachInstrumentIndexLoadsItsDescriptionAndPlaysOnlyOnceLoaded)
{
    PlayingProcessor p;
    // Called for the audio file, which addDescription does not write. The name of its own
    // description matches no entry in the list below.
    writeTestInstrument (*p.folder, "Unused.xml");

    const char* const files[] = { "Typewriter.xml", "Computer Keyboard.xml", "MIDI Keyboard.xml", "Marshal Kit.xml",
                                  "Micron Kit.xml", "Uppercut Kit.xml", "Voltage Kit.xml", "Typewriter Bells.xml",
                                  "Typewriter Buzz.xml" };

    // Each description has its own voice count, which tells which one loaded.
    for (int i = 0; i < 9; ++i)
        addDescription (*p.folder, files[i], i + 2);
    p.folder->writeManifest();

    p.prepare (48000.0, 256);
    auto& proc = *p.processor;
    ASSERT_TRUE (p.renderUntilLoaded());

    // Each index differs from the one before it, and the first differs from the instrument 0
    // loaded above, so each round is a real change. Index 2 must end up with 4 voices and index 8
    // with 10.
    for (int inst : { 2, 0, 8, 1, 7, 3, 6, 4, 5 })
    {
        SCOPED_TRACE (files[inst]);
        p.set ("inst", (float) inst);

        {
            LoaderGate gate (*proc.samplerLoader.threadPool);

            for (int i = 0; i < 3; ++i)
                EXPECT_EQ (peak (p.render ({ { noteOn(), 0 } })), 0.0f);

            EXPECT_EQ (proc.currentInstrument, inst);
            EXPECT_FALSE (proc.instrumentLoaded.load());
        }

        ASSERT_TRUE (p.renderUntilLoaded());
        EXPECT_EQ (proc.samplerLoader.getVoices().size(), (size_t) inst + 2);

        p.render ({ { noteOn(), 0 } });
        EXPECT_GT (peak (p.render()), 0.0f);
        // Ends the held note, so that the next round starts its silent blocks without a note left
        // over from this instrument.
        p.render ({ { MidiMessage::allNotesOff (1), 0 } });
    }
}

//==============================================================================
TEST (RenderTiming, ANoteKeepsItsMomentInTheBlock)
{
    struct Case { int blockSize, numSamples, notePosition; };
    const Case cases[] = { { 512, 512, 100 },
                           { 64, 64, 40 },
                           { 512, 1500, 1100 } }; // a longer block than prepared, rendered in pieces

    for (const auto& c : cases)
    {
        SCOPED_TRACE (String (c.numSamples) + " samples, note at " + String (c.notePosition));
        PlayingProcessor p;
        ASSERT_TRUE (p.startPlayingTypewriter (48000.0, c.blockSize));

        const auto out = p.render ({ { noteOn(), c.notePosition } }, c.numSamples);

        // Nothing comes before the note: the downsampler is causal and its
        // input is exactly 0 up to the note's render sample.
        const int first = firstNonZeroSample (out);
        EXPECT_GE (first, c.notePosition);
        // The note may appear up to four samples late but not a single sample early, which leaves
        // some room for the filtering between render rate and host rate.
        EXPECT_LE (first, c.notePosition + 4);
        EXPECT_GT (peak (out, c.notePosition), 0.0f);
    }
}

TEST (RenderTiming, AReleasedNoteEndsInSilence)
{
    PlayingProcessor p;
    ASSERT_TRUE (p.startPlayingTypewriter (48000.0, 480));
    auto& proc = *p.processor;

    EXPECT_EQ (peak (p.render()), 0.0f);
    // -100 is the level reported for a silent block; it has to rise above that once the note
    // sounds.
    EXPECT_EQ (proc.levelLeft.load(), -100.0f);
    EXPECT_EQ (proc.levelRight.load(), -100.0f);

    p.render ({ { noteOn(), 0 } });
    const auto playing = p.render();
    EXPECT_GT (peak (playing), 0.0f);
    EXPECT_LE (peak (playing), 1.0f);
    EXPECT_GT (proc.levelLeft.load(), -100.0f);

    p.render ({ { noteOff(), 0 } });
    // 100 blocks of 480 samples are 48000 samples, far longer than the release.
    for (int i = 0; i < 100; ++i) // one second
        p.render();

    EXPECT_EQ (numActiveVoices (proc), 0);
    // A small bound and not an exact zero, unlike the block before the first note, since filters
    // that have been fed may leave a tiny decaying rest.
    EXPECT_LT (peak (p.render()), 1.0e-6f);
}

//==============================================================================
// A note released while the output is silent must still end.
TEST (ThreadedRenderGates, NoNoteHangsAfterALoadOrASilentStretch)
{
    // One way of ending a note while nothing is heard. Messages in playedBefore must leave a note
    // sounding, and those in sentWhileSilent must be enough to end it.
    struct Case
    {
        const char* name;
        int newInstrument;                       // 1 exists, 3 has no description (the load fails)
        std::vector<MidiMessage> playedBefore;   // rendered
        std::vector<MidiMessage> sentWhileSilent;
    };

    const Case cases[] = {
        { "note-off, failed load keeps the voices", 3, { noteOn() }, { noteOff() } },
        { "note-off, a new instrument", 1, { noteOn() }, { noteOff() } },
        { "note-on velocity 0", 3, { noteOn() }, { MidiMessage::noteOn (2, 69, (uint8) 0) } },
        { "sustain pedal let go", 3, { MidiMessage::controllerEvent (1, 64, 127), noteOn(), noteOff() },
          { MidiMessage::controllerEvent (1, 64, 0) } },
        { "all notes off", 3, { noteOn (60, 2), noteOn (64, 3) }, { MidiMessage::allNotesOff (1) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayingProcessor p;
        p.writeInstruments ({ "Typewriter.xml", "Computer Keyboard.xml" });
        p.prepare (48000.0, 256);
        auto& proc = *p.processor;
        ASSERT_TRUE (p.renderUntilLoaded());

        MidiBuffer before;
        for (const auto& m : c.playedBefore)
            before.addEvent (m, 0);
        p.render (before);
        p.render();
        // Without a playing note the final checks for zero notes and voices would pass without
        // proving anything.
        ASSERT_GT (proc.mpeInstrument.getNumPlayingNotes(), 0);

        {
            LoaderGate gate (*proc.samplerLoader.threadPool);
            p.set ("inst", (float) c.newInstrument);
            p.render(); // requests the instrument

            MidiBuffer silent;
            for (const auto& m : c.sentWhileSilent)
                silent.addEvent (m, 17);
            EXPECT_EQ (peak (p.render (silent)), 0.0f);
        }

        // This must also succeed for index 3, where the load ends without a new instrument.
        ASSERT_TRUE (p.renderUntilLoaded());
        // Eight blocks of 256 samples last about 43 ms at 48000, enough for a release of 0.01
        // seconds to run out.
        for (int i = 0; i < 8; ++i)
            p.render();

        EXPECT_EQ (proc.mpeInstrument.getNumPlayingNotes(), 0);
        EXPECT_EQ (numActiveVoices (proc), 0);
    }
}

//==============================================================================
// A preparation that overlaps a load touches no voice; the loader prepares
// the voices at the new settings after its jobs and gives each a new filter,
// which the first block after the load picks up.
TEST (ThreadedRenderPreparation, VoicesAreLeftAloneWhileALoadRunsAndReadiedAfterIt)
{
    struct Case { const char* name; bool changeInstrument, prepareDuringLoad; };
    const Case cases[] = { { "same voice count, new instrument", true, false },
                           { "prepared while a new instrument loads", true, true },
                           { "prepared while the loader is busy", false, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayingProcessor p;
        p.writeInstruments ({ "Typewriter.xml", "Computer Keyboard.xml" }); // both with the same voice count
        p.prepare (44100.0, 256);
        auto& proc = *p.processor;
        ASSERT_TRUE (p.renderUntilLoaded());

        // This is a copy of the list, and its pointers are used only while the gate keeps the
        // loader from replacing the voices. The filters are held as shared pointers, so they stay
        // alive to the end of the round; no new filter can then get an old one's address, which
        // makes the comparison of pointers at the end reliable.
        const auto oldVoices = proc.samplerLoader.getVoices();
        std::vector<std::shared_ptr<MPESamplerVoice::Effect>> oldFilters;
        for (auto* voice : oldVoices)
            oldFilters.push_back (voice->effects.at (0));

        {
            LoaderGate gate (*proc.samplerLoader.threadPool);

            if (c.changeInstrument)
            {
                p.set ("inst", 1.0f);
                p.render();
            }

            if (c.prepareDuringLoad)
            {
                p.prepare (48000.0, 512);

                for (size_t i = 0; i < oldVoices.size(); ++i)
                {
                    // These are still the values of the first preparation: 44100 doubled to 88200
                    // and 256 doubled to 512, although the processor has by now been prepared for
                    // 48000 and 512.
                    EXPECT_EQ (oldVoices[i]->currentSampleRate, 88200.0);
                    EXPECT_EQ (oldVoices[i]->voiceBuffer.getNumSamples(), 512);
                    ASSERT_EQ (oldVoices[i]->effects.size(), 1u);
                    EXPECT_EQ (oldVoices[i]->effects[0], oldFilters[i]);
                }
            }
        }

        ASSERT_TRUE (p.renderUntilLoaded());
        // The block that follows the load has to run before the checks below, since it is the one
        // that puts the new filters into the voices.
        const auto out = p.render ({ { noteOn(), 0 } });
        EXPECT_GT (peak (p.render()), 0.0f);

        const double rate = c.prepareDuringLoad ? 96000.0 : 88200.0;
        const int renderLength = c.prepareDuringLoad ? 1024 : 512;
        const auto& voices = proc.samplerLoader.getVoices();
        ASSERT_EQ (voices.size(), (size_t) TestInstrument::numVoices);
        ASSERT_EQ (proc.voiceFilters.size(), voices.size());

        for (size_t i = 0; i < voices.size(); ++i)
        {
            EXPECT_EQ (voices[i]->currentSampleRate, rate);
            EXPECT_EQ (voices[i]->voiceBuffer.getNumSamples(), renderLength);
            ASSERT_EQ (voices[i]->effects.size(), 1u);
            EXPECT_EQ (voices[i]->effects[0], proc.voiceFilters[i]);
            EXPECT_EQ (proc.voiceFilters[i]->spec.sampleRate, rate);
            EXPECT_EQ (proc.voiceFilters[i]->enabled, 1);

            for (const auto& old : oldFilters)
                EXPECT_NE (proc.voiceFilters[i], old);
        }
    }
}

//==============================================================================
TEST (RenderRealTime, OrdinaryBlocksAllocateNothing)
{
    for (const char* preset : { "Init", "Had Too Much", "Interference" })
    {
        SCOPED_TRACE (preset);
        PlayingProcessor p;
        StringArray names;
        // Descriptions for all instrument names are written, so the load succeeds whichever
        // instrument a preset selects.
        for (const auto& name : HalcyraAudioProcessor::getInstrumentNameList())
            names.add (name + ".xml");
        p.writeInstruments (names);

        p.prepare (48000.0, 512);
        // The preset must come after the preparation, because the first preparation loads "Init"
        // and would replace it.
        p.processor->loadPreset (preset, false);
        ASSERT_TRUE (p.renderUntilLoaded());

        AudioBuffer<float> buffer (2, 512);
        MidiBuffer midi;
        // The space is reserved up front and clear keeps it, so filling the buffer inside the
        // counted blocks needs no memory and the count shows only what the processor does.
        midi.ensureSize (4096);

        auto block = [&] (int i)
        {
            midi.clear();
            // Channels run through 2 to 16 and notes through 40 to 79, so the pairs repeat after
            // 120 blocks. The note-off uses the pair of block i + 7, which was last started 113
            // blocks ago: the note of block 0 on channel 2, key 40 ends in block 113. Many notes
            // are thus held at once.
            const int channel = 2 + i % 15;
            midi.addEvent (MidiMessage::noteOff (2 + (i + 7) % 15, 40 + (i + 7) % 40), 30);
            midi.addEvent (MidiMessage::noteOn (channel, 40 + i % 40, (uint8) 90), 100);
            midi.addEvent (MidiMessage::channelPressureChange (channel, i % 128), 200);
            midi.addEvent (MidiMessage::pitchWheel (channel, 8192 + 40 * i), 300);
            midi.addEvent (MidiMessage::controllerEvent (channel, 74, i % 128), 400);
            p.processor->processBlock (buffer, midi);
        };

        // The framework's MPE instrument keeps its notes in an array that grows
        // with the number of held notes: hold all 120 keys of the pattern first.
        for (int i = 0; i < 160; ++i)
            block (i);

        // Counting starts only after 160 warm-up blocks, more than one full turn of the 120-block
        // pattern, so storage that grows on first use has already grown.
        ScopedAllocationCounter counter;
        for (int i = 160; i < 260; ++i)
            block (i);

        EXPECT_EQ (counter.getAllocations(), 0);
        EXPECT_EQ (counter.getFrees(), 0);
    }
}

// The voices of a new instrument and their filters are built on the loader
// thread and handed over in one step: neither the block that asks for the
// instrument nor the blocks up to and after the end of the load allocate or
// free anything. (A load releases the MPE instrument's notes, and the
// framework's instrument then frees its note list, which the next note-on
// allocates again: the counted blocks carry expression and controllers, and
// the new instrument's first note comes after them.)
TEST (RenderRealTime, ThreadedTheBlocksAroundAnInstrumentChangeAllocateNothing)
{
    PlayingProcessor p;
    p.writeInstruments ({ "Typewriter.xml", "Computer Keyboard.xml" });
    p.prepare (48000.0, 512);
    ASSERT_TRUE (p.renderUntilLoaded());

    AudioBuffer<float> buffer (2, 512);
    MidiBuffer midi;
    midi.ensureSize (4096);

    auto block = [&] (int i, bool withNotes)
    {
        midi.clear();
        const int channel = 2 + i % 15;
        // A note starts and ends within the same block, so none is held when the instrument
        // changes. The pressure, pitch and controller events between the two positions meet it
        // while it sounds.
        if (withNotes)
        {
            midi.addEvent (MidiMessage::noteOn (channel, 40 + i % 40, (uint8) 90), 100);
            midi.addEvent (MidiMessage::noteOff (channel, 40 + i % 40), 400);
        }
        midi.addEvent (MidiMessage::channelPressureChange (channel, i % 128), 200);
        // 8192 is the centre of the wheel. The remainder keeps the value at 12152 or below, inside
        // the 14-bit limit of 16383.
        midi.addEvent (MidiMessage::pitchWheel (channel, 8192 + 40 * (i % 100)), 300);
        midi.addEvent (MidiMessage::controllerEvent (channel, 1, i % 128), 350);
        p.processor->processBlock (buffer, midi);
    };

    for (int i = 0; i < 40; ++i)
        block (i, true);

    for (const float instrument : { 1.0f, 0.0f, 1.0f })
    {
        SCOPED_TRACE (instrument);
        p.set ("inst", instrument);     // the host's change, on its own thread in a host
        int allocations = 0, frees = 0, blocks = 0;

        {
            // The loader builds the new voices during this scope on its own thread, and that work
            // must not appear here: the expected zero is for the thread that renders.
            ScopedAllocationCounter counter;

            // The first block is forced because instrumentLoaded still holds true from the
            // previous instrument until a block notices the change. The loop also waits for the
            // job queue to empty, and 5000 blocks are the limit if a load never finishes.
            for (; blocks < 5000 && (blocks == 0 || ! p.processor->instrumentLoaded.load()
                                     || p.processor->samplerLoader.threadPool->getNumJobs() > 0); ++blocks)
            {
                block (blocks, false);
                Thread::sleep (1);
            }

            // Further blocks after the load cover the moment when the new voices are taken over,
            // where freeing the old ones on this thread would be counted.
            for (int i = 0; i < 40; ++i)
                block (i, false);

            allocations = counter.getAllocations();
            frees = counter.getFrees();
        }

        // The counts were copied inside the scope and are checked outside it, so nothing the test
        // framework does here can add to them.
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (frees, 0);
        ASSERT_EQ ((int) p.processor->currentInstrument, (int) instrument);
        ASSERT_TRUE (p.processor->instrumentLoaded.load());
        EXPECT_EQ (p.processor->voiceFilters.size(), p.processor->samplerLoader.getVoices().size());

        // The new instrument plays through its own voices and filters.
        for (int i = 0; i < 4; ++i)
            block (i, true);
        EXPECT_GT (peak (buffer), 0.0f);
        for (size_t v = 0; v < p.processor->voiceFilters.size(); ++v)
            EXPECT_EQ (p.processor->samplerLoader.getVoices()[v]->effects.at (0), p.processor->voiceFilters[v]);
    }
}
