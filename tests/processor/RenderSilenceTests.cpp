// The render road around silence: settings that change while nothing sounds,
// the levels while nothing plays, a value that is no number in the road, and
// the idle road that skips the chain once its tails have died.

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/ImageProbe.h"
#include "support/PlayingProcessor.h"
#include "ui/MeterSlider.h"
#include "ui/UserInterface.h"

#include <cmath>
#include <limits>

using namespace juce;
using namespace PlinkoraTest;

namespace
{
    MidiMessage noteOn (int note = 69, int channel = 2) { return MidiMessage::noteOn (channel, note, (uint8) 100); }
    MidiMessage noteOff (int note = 69, int channel = 2) { return MidiMessage::noteOff (channel, note, (uint8) 64); }

    float maxDifference (const AudioBuffer<float>& a, const AudioBuffer<float>& b)
    {
        float d = 0.0f;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                d = jmax (d, std::abs (a.getReadPointer (ch)[i] - b.getReadPointer (ch)[i]));
        return d;
    }

    bool allFinite (const AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getReadPointer (ch)[i]))
                    return false;
        return true;
    }

    /** A looping tone, loud through the chain, as "Typewriter.xml"; the
        processor prepared and rendered until it plays. */
    bool startPlayingTone (PlayingProcessor& p, int blockSize)
    {
        AudioBuffer<float> tone (1, 44100);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, (float) (0.4 * std::sin (MathConstants<double>::twoPi * 220.0 * i / 44100.0)));
        p.folder->addWav ("tones/tone.wav", tone, 44100.0);

        const auto patch = DescriptionBuilder()
                               .settings (R"(NumVoices="4")")
                               .groups (R"(Attack="0.005" Decay="0" Sustain="1" Release="0.05" LoopMode="forward")")
                               .group()
                               .sample (R"(Low="C-2" High="G8")",
                                        { R"(Filename="tones/tone.wav" Root="A3" LoopStart="0" LoopEnd="44100")" })
                               .build();
        p.folder->addDescription ("Typewriter.xml", *patch);
        p.folder->writeManifest();
        p.prepare (48000.0, blockSize);
        return p.renderUntilLoaded();
    }

    /** Renders empty blocks until the chain has skipped a block, at most
        `limit` blocks; returns the number rendered. */
    int renderUntilIdle (PlayingProcessor& p, int limit)
    {
        const auto before = p.processor->getNumIdleBlocks();
        int n = 0;
        while (n < limit && p.processor->getNumIdleBlocks() == before)
        {
            p.render();
            ++n;
        }
        return n;
    }
}

//==============================================================================
// A setting changed while nothing sounds is the one the next note starts on:
// its first block is the block of a note struck after the setting had
// settled (a note played through at the new setting, and let die away).
TEST (RenderSilence, TheFirstNoteAfterAChangeInSilencePlaysTheNewSetting)
{
    struct Case { const char* id; float from, to; };
    const Case cases[] = { { "cutoff", 22000.0f, 113.0f },
                           { "res", 0.0f, 100.0f },
                           { "drive", 0.0f, 20.0f },
                           { "offset", 0.0f, 80.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);

        PlayingProcessor changed, settled;
        for (auto* p : { &changed, &settled })
        {
            ASSERT_TRUE (p->startPlayingTypewriter (48000.0, 512));
            p->set (c.id, c.from);
            for (int i = 0; i < 200; ++i)
                p->render();
        }

        // Settled: a note played for a while at the new setting, released, and
        // gone quiet long since.
        settled.set (c.id, c.to);
        settled.render ({ { noteOn(), 0 } });
        for (int i = 0; i < 20; ++i)
            settled.render();
        settled.render ({ { noteOff(), 0 } });
        for (int i = 0; i < 400; ++i)
            settled.render();

        // What the first note left in its voice's filter is not the point here.
        for (auto& filter : settled.processor->voiceFilters)
            filter->clearState();

        // Changed in the silence just before the note.
        changed.set (c.id, c.to);
        changed.render();

        const auto first = changed.render ({ { noteOn(), 0 } });
        const auto reference = settled.render ({ { noteOn(), 0 } });

        ASSERT_GT (peak (reference), 1.0e-4f);
        EXPECT_LE (maxDifference (first, reference), 0.02f * peak (reference))
            << "first block peak " << peak (first) << " against " << peak (reference);
    }
}

//==============================================================================
// The meter's levels are silence from the start and on every road that
// leaves the output silent: no content, a load, no voice, a skipped chain.
TEST (RenderSilence, TheLevelsShowSilenceWheneverTheOutputIsSilent)
{
    PlayingProcessor p;
    auto& proc = *p.processor;
    EXPECT_EQ (proc.levelLeft.load(), -100.0f) << "before any block";
    EXPECT_EQ (proc.levelRight.load(), -100.0f);

    // No content yet: the folder is empty.
    p.prepare (48000.0, 512);
    for (int i = 0; i < 5; ++i)
        p.render();
    EXPECT_EQ (proc.levelLeft.load(), -100.0f) << "without content";
    EXPECT_EQ (proc.levelRight.load(), -100.0f);

    // Content: a note, then a load that keeps the output silent.
    p.writeInstruments ({ "Typewriter.xml", "Computer Keyboard.xml" });
    proc.sampleDownloader.validateFiles (true);
    ASSERT_TRUE (p.renderUntilLoaded());

    // (The test sound rises slowly: the drive's high-pass keeps little of it.)
    p.render ({ { noteOn(), 0 } });
    ASSERT_GT (proc.levelLeft.load(), -80.0f);

    {
        LoaderGate gate (*proc.samplerLoader.threadPool);
        p.set ("inst", 1.0f);

        int blocks = 0;
        for (; blocks < 400 && (proc.levelLeft.load() > -100.0f || proc.levelRight.load() > -100.0f); ++blocks)
            EXPECT_EQ (peak (p.render()), 0.0f);

        EXPECT_LT (blocks, 400) << "the levels stay at " << proc.levelLeft.load() << " dB while loading";
    }

    // After the load the chain's tail dies away; then the blocks are skipped.
    ASSERT_TRUE (p.renderUntilLoaded());
    ASSERT_LT (renderUntilIdle (p, 2000), 2000);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (peak (p.render()), 0.0f);
        EXPECT_EQ (proc.levelLeft.load(), -100.0f);
        EXPECT_EQ (proc.levelRight.load(), -100.0f);
    }
}

// The editor's meter reads the processor's levels: a new instance's meter
// shows two empty rows.
TEST (RenderSilence, ANewInstanceMeterShowsTwoEmptyRows)
{
    PlayingProcessor p;

    UserInterface ui;
    MeterSlider meter;
    meter.setSliderStyle (Slider::LinearHorizontal);
    meter.setTextBoxStyle (Slider::NoTextBox, false, 0, 0);
    meter.setNormalisableRange ({ -80.0, 6.0, 0.1, 3.0 });
    meter.setValue (6.0, dontSendNotification);   // the thumb at the right end: rows could fill everything
    meter.setLookAndFeel (&ui);
    meter.setBounds (0, 0, 200, 17);
    meter.meters = { &p.processor->levelLeft, &p.processor->levelRight };

    const auto image = paintOver (meter, Colours::black);
    const auto lit = countPixels (image, image.getBounds(), [] (Colour c)
                                  { return closeTo (c, Colours::white, 10) || closeTo (c, Colours::red, 10); });
    meter.setLookAndFeel (nullptr);

    EXPECT_EQ (lit, 0) << sketch (image, Colours::black);
}

//==============================================================================
// A value that is no number reaching the road (here a parameter past its
// gate) gives one silent block, not a stream of NaN, and the next blocks sound.
TEST (RenderSilence, ABlockWithAValueThatIsNoNumberIsSilentAndTheNextOnesSound)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case { const char* id; float value; };
    const Case cases[] = { { "drive", nan }, { "drive", inf }, { "cutoff", nan }, { "res", nan },
                           { "offset", nan }, { "size", nan }, { "mix", nan }, { "attackA", nan }, { "sustA", nan }, { "relA", nan }, { "gain", inf }, { "rateA", nan }, { "bits", nan }, { "sRate", nan } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (String (c.id) + " = " + String (c.value));
        PlayingProcessor p;
        ASSERT_TRUE (p.startPlayingTypewriter (48000.0, 512));
        p.set ("mix", 30.0f);
        auto& proc = *p.processor;

        p.render ({ { noteOn(), 0 } });
        for (int i = 0; i < 5; ++i)
            p.render();

        auto* value = proc.apvts.getRawParameterValue (c.id);
        const auto good = value->load();

        // Every block is a finite number; a block that met the value is silent;
        // and the held note sounds again.
        float laterPeak = 0.0f;
        for (int i = 0; i < 20; ++i)
        {
            value->store (i == 0 ? c.value : good);
            const auto silencedBefore = proc.getNumSilencedBlocks();
            const auto out = p.render();
            ASSERT_TRUE (allFinite (out)) << "block " << i;

            if (proc.getNumSilencedBlocks() > silencedBefore)
                EXPECT_EQ (peak (out), 0.0f) << "block " << i;
            else if (i > 0)
                laterPeak = jmax (laterPeak, peak (out));
        }

        EXPECT_GT (laterPeak, 1.0e-6f);
    }
}

//==============================================================================
// Once nothing sounds and the tails have died, blocks skip the chain; a note
// after that renders as it does in an instance that never skips, whatever
// the host's block size, and the meter shows silence meanwhile.
TEST (RenderSilence, AfterTheTailsBlocksAreSkippedAndTheNextNoteIsTheSame)
{
    // (A large room in the mix keeps a faint tail for ever: that never goes idle.)
    struct Case { int blockSize; float sRate, mix, size; };
    const Case cases[] = { { 512, 48000.0f, 0.0f, 60.0f },
                           { 64, 48000.0f, 0.0f, 60.0f },
                           { 1000, 48000.0f, 0.0f, 60.0f },
                           { 512, 8000.0f, 0.0f, 60.0f },     // the decimation holds: its moments of capture go on
                           { 441, 3000.0f, 0.0f, 60.0f },
                           { 512, 48000.0f, 10.0f, 0.0f } };  // a reverb tail in the output

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("block " + String (c.blockSize) + ", sRate " + String (c.sRate) + ", mix " + String (c.mix));

        PlayingProcessor skipping, running;
        running.processor->setIdleSkipping (false);

        for (auto* p : { &skipping, &running })
        {
            ASSERT_TRUE (startPlayingTone (*p, c.blockSize));
            p->set ("sRate", c.sRate);
            p->set ("mix", c.mix);
            p->set ("size", c.size);
            p->set ("syncA", 0.0f);
            p->set ("rateA", 3.0f);
            p->set ("cutoffMS1", 3.0f);      // LFO A on the filter, so that the LFO's time shows
            p->set ("cutoffMA1", -50.0f);
            p->set ("cutoff", 5000.0f);
            p->render ({ { noteOn(), 0 } });
            for (int i = 0; i < 10 * 512 / c.blockSize; ++i)
                p->render();
            p->render ({ { noteOff(), 0 } });
        }

        const int limit = 20 * 48000 / c.blockSize;    // 20 s of audio
        const int toIdle = renderUntilIdle (skipping, limit);
        ASSERT_LT (toIdle, limit) << "the chain never went idle";

        // The same time passes in both, and more of it while skipped.
        for (int i = 0; i < toIdle + 48000 / c.blockSize; ++i)
            running.render();

        const auto idleBefore = skipping.processor->getNumIdleBlocks();
        for (int i = 0; i < 48000 / c.blockSize; ++i)
        {
            EXPECT_EQ (peak (skipping.render()), 0.0f);
            EXPECT_EQ (skipping.processor->levelLeft.load(), -100.0f);
        }
        EXPECT_EQ (skipping.processor->getNumIdleBlocks() - idleBefore, 48000 / c.blockSize) << "every silent block skips";
        EXPECT_EQ (running.processor->getNumIdleBlocks(), 0);

        // The next note, in both.
        float worst = 0.0f, loudest = 0.0f;
        for (int i = 0; i < 24000 / c.blockSize; ++i)
        {
            const auto a = i == 0 ? skipping.render ({ { noteOn (64), 7 } }) : skipping.render();
            const auto b = i == 0 ? running.render ({ { noteOn (64), 7 } }) : running.render();
            worst = jmax (worst, maxDifference (a, b));
            loudest = jmax (loudest, peak (b));
        }

        ASSERT_GT (loudest, 0.1f);
        EXPECT_LE (worst, 1.0e-6f * loudest) << Decibels::gainToDecibels (worst / loudest) << " dB of the peak";
    }
}

//==============================================================================
// An LFO that no slot reads is not computed, but keeps its time: routed later,
// it modulates as one that a slot read all along.
TEST (RenderSilence, AnLfoThatNothingReadsKeepsItsTime)
{
    struct Case { const char* source; const char* amount; int blockSize; };
    const Case cases[] = { { "driveMS1", "driveMA1", 512 }, { "sizeMS2", "sizeMA2", 64 }, { "cutoffMS1", "cutoffMA1", 300 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.source);
        PlayingProcessor allAlong, later;

        for (auto* p : { &allAlong, &later })
        {
            ASSERT_TRUE (p->startPlayingTypewriter (48000.0, c.blockSize));
            p->set ("syncA", 0.0f);
            p->set ("rateA", 7.0f);
            p->set ("shapeA", 1.0f);
            p->set ("mix", 40.0f);
            p->set ("cutoff", 3000.0f);
        }

        // Read all along (with no amount, so that it does not change the sound) ...
        allAlong.set (c.source, 3.0f);

        for (int i = 0; i < 37; ++i)
        {
            allAlong.render();
            later.render();
        }

        // ... and from now on, in both.
        for (auto* p : { &allAlong, &later })
        {
            p->set (c.source, 3.0f);
            p->set (c.amount, 60.0f);
        }

        float worst = 0.0f, loudest = 0.0f;
        for (int i = 0; i < 12000 / c.blockSize; ++i)
        {
            const auto a = i == 0 ? allAlong.render ({ { noteOn(), 3 } }) : allAlong.render();
            const auto b = i == 0 ? later.render ({ { noteOn(), 3 } }) : later.render();
            worst = jmax (worst, maxDifference (a, b));
            loudest = jmax (loudest, peak (a));
        }

        ASSERT_GT (loudest, 1.0e-6f);
        EXPECT_LE (worst, 1.0e-5f * loudest) << Decibels::gainToDecibels (worst / loudest) << " dB of the peak";
    }
}

//==============================================================================
// The idle road, the block that wakes it and a block silenced for a value
// that is no number allocate and free nothing.
TEST (RenderSilence, IdleWakingAndSilencedBlocksAllocateNothing)
{
    PlayingProcessor p;
    ASSERT_TRUE (startPlayingTone (p, 512));
    p.set ("cutoffMS1", 3.0f);
    p.set ("cutoffMA1", -40.0f);
    p.set ("sRate", 8000.0f);
    auto& proc = *p.processor;

    AudioBuffer<float> buffer (2, 512);
    MidiBuffer midi;
    midi.ensureSize (4096);

    auto block = [&] (std::initializer_list<MidiMessage> messages)
    {
        midi.clear();
        for (const auto& m : messages)
            midi.addEvent (m, 100);
        proc.processBlock (buffer, midi);
    };

    // The framework's MPE instrument sizes its note list at the first notes.
    for (int i = 0; i < 4; ++i)
    {
        block ({ noteOn (60 + i, 2 + i) });
        block ({ noteOff (60 + i, 2 + i) });
    }

    ScopedAllocationCounter counter;

    for (int round = 0; round < 2; ++round)
    {
        const auto idleBefore = proc.getNumIdleBlocks();
        for (int i = 0; i < 2000 && proc.getNumIdleBlocks() < idleBefore + 50; ++i)
            block ({});
        EXPECT_GE (proc.getNumIdleBlocks(), idleBefore + 50);

        block ({ noteOn (64, 3) });
        auto* drive = proc.apvts.getRawParameterValue ("drive");
        const auto good = drive->load();
        drive->store (std::numeric_limits<float>::quiet_NaN());
        block ({});
        drive->store (good);
        block ({ noteOff (64, 3) });
    }

    EXPECT_GT (proc.getNumSilencedBlocks(), 0);
    EXPECT_EQ (counter.getAllocations(), 0);
    EXPECT_EQ (counter.getFrees(), 0);
}
