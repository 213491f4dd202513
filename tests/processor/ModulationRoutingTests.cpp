#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/PlayingProcessor.h"

#include <thread>

using namespace juce;
using namespace PlinkoraTest;

namespace
{
    /** A host play head that reports whatever the test sets. */
    struct HostPlayHead : public AudioPlayHead
    {
        Optional<PositionInfo> getPosition() const override { return info; }

        void set (bool playing, int64 samples, Optional<double> bpm)
        {
            PositionInfo p;
            p.setIsPlaying (playing);
            p.setTimeInSamples (samples);
            p.setBpm (bpm);
            info = p;
        }

        Optional<PositionInfo> info;
    };

    Ondara::BasicOscillator<float>& oscillatorOf (HalcyraAudioProcessor& p, int lfoIndex)
    {
        auto* lfo = dynamic_cast<Ondara::WaveModulator<float>*> (p.getModSource (lfoIndex, nullptr).get());
        jassert (lfo != nullptr);
        return lfo->oscillator;
    }

    /** Renders `seconds` of blocks and returns the lowest and highest value the
        display took at the ends of the blocks. */
    Range<float> displayRange (PlayingProcessor& p, const std::atomic<float>& display, double seconds, double rate)
    {
        const int blocks = (int) std::ceil (seconds * rate / p.blockSize);
        p.render();
        auto range = Range<float>::emptyRange (display.load());
        for (int i = 0; i < blocks; ++i)
        {
            p.render();
            range = range.getUnionWith (display.load());
        }
        return range;
    }
}

//==============================================================================
TEST (ModulationRouting, SourceIndicesNameTheLfosAndTheVoiceSources)
{
    PlayingProcessor p;
    ASSERT_TRUE (p.startPlayingTypewriter (48000.0, 256));
    auto& proc = *p.processor;

    const auto& voices = proc.samplerLoader.getVoices();
    ASSERT_GE (voices.size(), 4u);

    using Source = std::shared_ptr<Ondara::ModulationSource<float>>;
    auto expected = [&] (int index, MPESamplerVoice* v) -> Source
    {
        switch (index)
        {
            case 1: return v->envelopeSources[0];
            case 2: return v->envelopeSources[1];
            case 5: return v->pressureSource;
            case 6: return v->timbreSource;
            case 7: return v->noteSource;
            case 8: return v->velocitySource;
            default: return {};
        }
    };

    for (int index : { -1, 0, 1, 2, 5, 6, 7, 8, 9, 12 })
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (proc.getModSource (index, voices[3]), expected (index, voices[3]));
        EXPECT_EQ (proc.getModSource (index, nullptr), expected (index, voices[0])) << "no voice: the first voice";
    }

    const auto lfoA = proc.getModSource (3, nullptr), lfoB = proc.getModSource (4, nullptr);
    ASSERT_NE (lfoA, nullptr);
    ASSERT_NE (lfoB, nullptr);
    EXPECT_NE (lfoA, lfoB);
    EXPECT_EQ (proc.getModSource (3, voices[3]), lfoA);
    EXPECT_EQ (proc.getModSource (4, voices[3]), lfoB);

    // The lookup runs up to a dozen times a block on the audio thread.
    ScopedAllocationCounter counter;
    for (int round = 0; round < 100; ++round)
        for (int index = 0; index <= 8; ++index)
            proc.getModSource (index, round % 2 == 0 ? nullptr : voices[1]);
    EXPECT_EQ (counter.getCount(), 0);
}

TEST (ModulationRouting, WithoutVoicesOnlyTheLfosAreSources)
{
    PlayingProcessor p;
    writeTestInstrument (*p.folder, "Typewriter.xml");
    p.folder->addTextFile ("Typewriter.xml", R"(<PATCH><SETTINGS NumVoices="0"/><GROUPS/></PATCH>)");
    p.folder->writeManifest();
    p.prepare (48000.0, 256);
    auto& proc = *p.processor;
    ASSERT_TRUE (p.renderUntilLoaded());
    ASSERT_TRUE (proc.samplerLoader.getVoices().empty());

    for (int index = 0; index <= 8; ++index)
        EXPECT_EQ (proc.getModSource (index, nullptr) != nullptr, index == 3 || index == 4) << index;
}

// Every target has two slots, and each slot moves its own target only: one
// case per target and slot, with LFO A in that slot alone and a note held so
// that the per-voice targets (cutoff, resonance) are shown too.
TEST (ModulationRouting, EachSlotOfEachTargetMovesItsOwnTargetOnly)
{
    struct Target { const char* id; std::atomic<float> HalcyraAudioProcessor::* display; float base; };
    const Target targets[] = {
        { "cutoff", &HalcyraAudioProcessor::cutoffDisplay, 1000.0f },
        { "res",    &HalcyraAudioProcessor::resDisplay,    30.0f },
        { "drive",  &HalcyraAudioProcessor::driveDisplay,  0.0f },
        { "offset", &HalcyraAudioProcessor::offsetDisplay, 50.0f },
        { "sRate",  &HalcyraAudioProcessor::sRateDisplay,  24000.0f },
        { "bits",   &HalcyraAudioProcessor::bitsDisplay,   16.0f },
        { "size",   &HalcyraAudioProcessor::sizeDisplay,   50.0f },
        { "mix",    &HalcyraAudioProcessor::mixDisplay,    50.0f },
    };

    PlayingProcessor p;
    ASSERT_TRUE (p.startPlayingTypewriter (48000.0, 256));
    auto& proc = *p.processor;

    p.set ("syncA", 0.0f);
    p.set ("rateA", 8.0f);
    for (const auto& t : targets)
        p.set (t.id, t.base);

    for (const auto& moved : targets)
    {
        for (const char* slot : { "1", "2" })
        {
            SCOPED_TRACE (String (moved.id) + " slot " + slot);

            for (const auto& t : targets)
                for (const char* s : { "1", "2" })
                {
                    p.set (String (t.id) + "MS" + s, 0.0f);
                    p.set (String (t.id) + "MA" + s, 0.0f);
                }

            p.set (String (moved.id) + "MS" + slot, 3.0f); // LFO A
            p.set (String (moved.id) + "MA" + slot, 50.0f);

            // Note 45 plays the half-second fixture for a second.
            p.render ({ { MidiMessage::noteOn (2, 45, (uint8) 100), 0 } });
            for (int i = 0; i < 20; ++i) // 0.1 s: the amounts have settled
                p.render();

            std::vector<Range<float>> ranges;
            for (const auto& t : targets)
                ranges.push_back (Range<float>::emptyRange ((proc.*t.display).load()));

            for (int i = 0; i < 60; ++i) // 0.32 s: more than two periods of the LFO
            {
                p.render();
                for (size_t k = 0; k < std::size (targets); ++k)
                    ranges[k] = ranges[k].getUnionWith ((proc.*targets[k].display).load());
            }

            p.render ({ { MidiMessage::noteOff (2, 45), 0 } });
            for (int i = 0; i < 20; ++i)
                p.render();

            for (size_t k = 0; k < std::size (targets); ++k)
            {
                const auto& range = proc.getParameterTree().getParameter (targets[k].id)->getNormalisableRange();
                const auto span = range.end - range.start;

                if (targets + k == &moved)
                    EXPECT_GT (ranges[k].getLength(), 0.01f * span) << targets[k].id << " did not move";
                else
                    EXPECT_LT (ranges[k].getLength(), 1.0e-4f * span) << targets[k].id << " moved too";
            }
        }
    }
}

//==============================================================================
// Keyboard notes start voices on the message thread, so a voice's effect list
// changes only under the voice lock.
TEST (ModulationRouting, ThreadedVoiceFiltersAreReplacedUnderTheVoiceLock)
{
    PlayingProcessor p;
    ASSERT_TRUE (p.startPlayingTypewriter (48000.0, 256));
    auto& proc = *p.processor;

    auto* voice = proc.samplerLoader.getVoices().front();
    const auto before = voice->effects.at (0);
    std::atomic<bool> done { false };
    std::thread worker;

    {
        const ScopedLock lock (proc.samplerLoader.sampler.voicesLock);
        worker = std::thread ([&] { proc.setupFilters (true); done = true; });

        Thread::sleep (30);
        EXPECT_FALSE (done.load());
        EXPECT_EQ (voice->effects.at (0), before);
    }

    worker.join();
    ASSERT_EQ (voice->effects.size(), 1u);
    EXPECT_NE (voice->effects[0], before);
    EXPECT_EQ (voice->effects[0], proc.voiceFilters.front());
}

//==============================================================================
TEST (DisplayValues, ShowTheUnmodulatedValuesInTheirParametersUnits)
{
    struct Case { const char* id; std::atomic<float> HalcyraAudioProcessor::* display; float first, second, tolerance; };
    const Case cases[] = {
        { "sRate",  &HalcyraAudioProcessor::sRateDisplay,  48000.0f, 1000.0f, 0.01f },
        { "bits",   &HalcyraAudioProcessor::bitsDisplay,   32.0f,    8.0f,    1.0e-4f },
        { "drive",  &HalcyraAudioProcessor::driveDisplay,  0.0f,     12.0f,   1.0e-3f },
        { "offset", &HalcyraAudioProcessor::offsetDisplay, 50.0f,    0.0f,    1.0e-3f },
        { "size",   &HalcyraAudioProcessor::sizeDisplay,   30.0f,    100.0f,  1.0e-3f },
        { "mix",    &HalcyraAudioProcessor::mixDisplay,    40.0f,    5.0f,    1.0e-3f },
        { "cutoff", &HalcyraAudioProcessor::cutoffDisplay, 1234.0f,  22000.0f, 0.0f },  // no note: the parameter
        { "res",    &HalcyraAudioProcessor::resDisplay,    25.0f,    0.0f,    0.0f },
    };

    PlayingProcessor p;
    ASSERT_TRUE (p.startPlayingTypewriter (48000.0, 256));
    auto& proc = *p.processor;

    for (auto value : { &Case::first, &Case::second })
    {
        for (const auto& c : cases)
            p.set (c.id, c.*value);

        for (int i = 0; i < 40; ++i) // 0.2 s: every ramp has settled
            p.render();

        for (const auto& c : cases)
            EXPECT_NEAR ((proc.*c.display).load(), c.*value, c.tolerance) << c.id;
    }
}

// A global target reads per-voice sources from the first voice. An LFO moves
// it whether or not there are voices; an envelope of an idle voice, or of no
// voice at all, does not.
TEST (DisplayValues, AnLfoMovesAGlobalTargetAndAnIdleEnvelopeDoesNot)
{
    for (const bool withVoices : { false, true })
    {
        SCOPED_TRACE (withVoices ? "idle voices" : "no voices");
        PlayingProcessor p;
        writeTestInstrument (*p.folder, "Typewriter.xml");
        if (! withVoices)
            p.folder->addTextFile ("Typewriter.xml", R"(<PATCH><SETTINGS NumVoices="0"/><GROUPS/></PATCH>)");
        p.folder->writeManifest();

        p.prepare (48000.0, 256);
        auto& proc = *p.processor;
        ASSERT_TRUE (p.renderUntilLoaded());
        ASSERT_EQ (proc.samplerLoader.getVoices().empty(), ! withVoices);

        p.set ("syncA", 0.0f);
        p.set ("rateA", 8.0f);
        p.set ("sRate", 48000.0f);
        p.set ("sRateMS1", 3.0f);     // LFO A
        p.set ("sRateMA1", -100.0f);
        p.set ("drive", 6.0f);
        p.set ("driveMS1", 1.0f);     // Envelope A
        p.set ("driveMA1", 100.0f);

        const auto sRate = displayRange (p, proc.sRateDisplay, 0.5, 48000.0);
        EXPECT_GT (sRate.getLength(), 20000.0f);
        EXPECT_NEAR (sRate.getEnd(), 48000.0f, 100.0f);

        const auto drive = displayRange (p, proc.driveDisplay, 0.25, 48000.0);
        EXPECT_NEAR (drive.getStart(), 6.0f, 1.0e-3f);
        EXPECT_NEAR (drive.getEnd(), 6.0f, 1.0e-3f);
    }
}

TEST (DisplayValues, CutoffFollowsTheLastSoundingVoiceAndItsOwnSources)
{
    PlayingProcessor p;
    ASSERT_TRUE (p.startPlayingTypewriter (48000.0, 256));
    auto& proc = *p.processor;

    p.set ("cutoff", 1000.0f);
    p.set ("cutoffMS1", 7.0f);   // Key
    p.set ("cutoffMA1", 100.0f);

    // Two notes on their own channels; the later voice in voice order shows.
    p.render ({ { MidiMessage::noteOn (2, 40, (uint8) 100), 0 }, { MidiMessage::noteOn (3, 60, (uint8) 100), 0 } });
    for (int i = 0; i < 20; ++i) // 0.1 s: the ramps have settled, the notes still sound
        p.render();

    const auto& voices = proc.samplerLoader.getVoices();
    int lastActive = -1;
    for (int i = 0; i < (int) voices.size(); ++i)
        if (voices[(size_t) i]->isActive())
            lastActive = i;

    ASSERT_GE (lastActive, 1);
    const auto expected = proc.voiceFilters[(size_t) lastActive]->cutoff.lastValues.front();
    EXPECT_NEAR (proc.cutoffDisplay.load(), expected, 0.5f);

    // Each filter opens by its own note's key: base + (top - base) x note / 127.
    int sounding = 0;
    for (size_t i = 0; i < voices.size(); ++i)
    {
        if (! voices[i]->isActive())
            continue;

        const auto key = (float) voices[i]->currentNote.initialNote / 127.0f;
        EXPECT_NEAR (proc.voiceFilters[i]->cutoff.lastValues.front(), 1000.0f + 21000.0f * key, 1.0f);
        ++sounding;
    }
    EXPECT_EQ (sounding, 2);
}

//==============================================================================
TEST (TempoSyncedLfo, RunsAtTheSyncedRateWhateverThePlayHeadReports)
{
    struct Case
    {
        const char* name;
        std::function<void (HostPlayHead&)> before, during;
        bool usePlayHead;
        double hz;
    };

    auto nothing = [] (HostPlayHead&) {};
    const Case cases[] = {
        { "no play head", nothing, nothing, false, 2.0 },
        { "a play head without position", nothing, [] (HostPlayHead& h) { h.info = {}; }, true, 2.0 },
        { "a position without tempo", nothing, [] (HostPlayHead& h) { h.set (false, 0, {}); }, true, 2.0 },
        { "a position at 90 bpm", nothing, [] (HostPlayHead& h) { h.set (false, 0, 90.0); }, true, 1.5 },
        { "90 bpm, then no tempo", [] (HostPlayHead& h) { h.set (false, 0, 90.0); },
          [] (HostPlayHead& h) { h.set (false, 0, {}); }, true, 1.5 },
        { "90 bpm, then no position", [] (HostPlayHead& h) { h.set (false, 0, 90.0); },
          [] (HostPlayHead& h) { h.info = {}; }, true, 1.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlayingProcessor p;
        ASSERT_TRUE (p.startPlayingTypewriter (48000.0, 512));
        auto& proc = *p.processor;

        HostPlayHead head;
        proc.setPlayHead (c.usePlayHead ? &head : nullptr);
        p.set ("syncA", 1.0f);
        p.set ("rateSyncA", 10.0f); // "1/4"

        c.before (head);
        p.render();
        c.during (head);

        auto& oscillator = oscillatorOf (proc, 3);
        const auto phase = oscillator.phase;
        p.render();

        EXPECT_FLOAT_EQ (oscillator.increment, (float) (c.hz / 96000.0));
        EXPECT_NE (oscillator.phase, phase) << "the LFO keeps running";
        proc.setPlayHead (nullptr);
    }
}

TEST (TempoSyncedLfo, ThePlayingPositionSetsThePhase)
{
    struct Case { int64 position; float phase; };
    const Case cases[] = { { 36000, 0.5f },                    // "1/4" at 120 bpm and 48 kHz: 24000 samples
                           { -6000, 0.75f },                   // a count-in wraps into 0..1
                           { 24000 * 100000LL + 6000, 0.25f } }; // far into the song, still on the beat

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        PlayingProcessor p;
        ASSERT_TRUE (p.startPlayingTypewriter (48000.0, 512));
        auto& proc = *p.processor;

        HostPlayHead head;
        proc.setPlayHead (&head);
        p.set ("syncB", 1.0f);
        p.set ("rateSyncB", 10.0f);
        head.set (true, c.position, 120.0);
        p.render();

        // The phase is set at the block's start, then advances over 1024 render samples.
        const float advance = 1024.0f * (float) (2.0 / 96000.0);
        EXPECT_NEAR (oscillatorOf (proc, 4).phase, c.phase + advance, 1.0e-4f);
        proc.setPlayHead (nullptr);
    }

    // A host block longer than prepared is rendered in pieces; the position
    // the play head gives is that of the first piece.
    {
        PlayingProcessor p;
        ASSERT_TRUE (p.startPlayingTypewriter (48000.0, 512));
        auto& proc = *p.processor;

        HostPlayHead head;
        proc.setPlayHead (&head);
        p.set ("syncA", 1.0f);
        p.set ("rateSyncA", 10.0f);

        for (int64 start : { 0, 1536 })
        {
            head.set (true, start, 120.0);
            p.render ({}, 1536);
            const auto expected = (float) (start + 1536) / 24000.0f;
            EXPECT_NEAR (oscillatorOf (proc, 3).phase, expected, 1.0e-4f) << start;
        }
        proc.setPlayHead (nullptr);
    }

    struct Sync { float index; double ms; };
    for (auto s : { Sync { 10, 500.0 }, Sync { 15, 2000.0 }, Sync { 0, 125.0 / 3.0 }, Sync { 20, 64000.0 } })
        EXPECT_NEAR (HalcyraAudioProcessor::calculateSyncTime (120.0, s.index), s.ms, 1.0e-9) << s.index;
}

//==============================================================================
namespace
{
    /** Plays three held notes of a looped tone whose per-voice filter is swept
        by LFO A and moved by each note's key, at the given host block length,
        and returns the output. Every processor starts from the same preparation.
        (No note ends: a voice that ends stops its filter's tail at the end of
        the stretch it renders, which depends on the block length.) */
    AudioBuffer<float> sweptPhrase (int hostBlock)
    {
        PlayingProcessor p;

        AudioBuffer<float> tone (1, 44100);
        for (int i = 0; i < tone.getNumSamples(); ++i)
        {
            const auto t = MathConstants<double>::twoPi * 220.0 * i / 44100.0;
            tone.setSample (0, i, (float) (0.3 * std::sin (t) + 0.2 * std::sin (5.0 * t) + 0.1 * std::sin (11.0 * t)));
        }
        p.folder->addWav ("tone.wav", tone, 44100.0);
        p.folder->addDescription ("Typewriter.xml",
                                  *DescriptionBuilder()
                                       .settings (R"(NumVoices="4")")
                                       .groups (R"(Attack="0" Decay="0" Sustain="1" Release="0.05" LoopMode="forward")")
                                       .sample (R"(Low="C-2" High="G8")",
                                                { R"(Filename="tone.wav" Root="A2" LoopStart="0" LoopEnd="44099" LoopFade="0")" })
                                       .build());
        p.folder->writeManifest();

        p.prepare (48000.0, hostBlock);
        p.set ("cutoff", 300.0f);
        p.set ("res", 30.0f);
        p.set ("cutoffMS1", 3.0f);          // LFO A
        p.set ("cutoffMA1", 100.0f);
        p.set ("rateA", 7.0f);
        p.set ("cutoffMS2", 7.0f);          // Key
        p.set ("cutoffMA2", 40.0f);
        EXPECT_TRUE (p.renderUntilLoaded());

        // Again, so that both renders start with the LFO at phase 0 and fresh filters.
        p.prepare (48000.0, hostBlock);

        const std::vector<std::pair<MidiMessage, int>> events {
            { MidiMessage::noteOn (2, 45, (uint8) 100), 100 },
            { MidiMessage::noteOn (3, 76, (uint8) 100), 5000 },     // mid-block at both lengths
            { MidiMessage::noteOn (4, 52, (uint8) 100), 17001 },
        };

        constexpr int length = 24576;   // whole blocks of 64 and of 2048
        AudioBuffer<float> out (2, length);

        for (int start = 0; start < length; start += hostBlock)
        {
            MidiBuffer midi;
            for (const auto& [message, position] : events)
                if (position >= start && position < start + hostBlock)
                    midi.addEvent (message, position - start);

            const auto block = p.render (midi, hostBlock);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block, ch, 0, hostBlock);
        }

        return out;
    }
}

TEST (VoiceFilters, FollowTheirSourcesAtEveryFrameWhateverTheHostBlockLength)
{
    // Before, the filter read its sources once per block: 2048-frame blocks
    // moved the cutoff in 43 ms steps, and a note that started mid-block
    // filtered its first frames with the previous note's key.
    const auto small = sweptPhrase (64);
    const auto large = sweptPhrase (2048);

    const auto level = peak (small);
    ASSERT_GT (level, 0.05f);

    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < small.getNumSamples(); ++i)
            worst = jmax (worst, std::abs (small.getSample (ch, i) - large.getSample (ch, i)));

    EXPECT_LT (worst, level * 1.0e-4f) << "peak " << level;
}
