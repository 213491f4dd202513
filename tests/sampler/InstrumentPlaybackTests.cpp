#include <gtest/gtest.h>

#include "sampler/SamplerLoader.h"
#include "support/InstrumentFixture.h"
#include "support/TestHome.h"

using namespace PlinkoraTest;

namespace
{
constexpr double voiceRate = 2.0 * TestInstrument::fileSampleRate; // the processor renders at twice the host rate
constexpr int blockSize = 512;
constexpr int memberChannel = 2;                                    // first member channel of the lower zone

bool isSilent (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        if (b.getMagnitude (ch, 0, b.getNumSamples()) != 0.0f)
            return false;
    return true;
}

bool anyVoiceActive (SamplerLoader& loader)
{
    for (auto* v : loader.getVoices())
        if (v->isActive())
            return true;
    return false;
}
}

// The test instrument loaded on the loader thread, played with one MPE note:
// the rendered blocks hold the file at the note's pitch and the expected
// level, and the note-off releases it into silence.
TEST (InstrumentPlayback, ThreadedLoadThenNoteRendersTheFixtureAndReleasesToSilence)
{
    const struct { int note; int velocity; double step; float pressure; } cases[] = {
        { 81, 127, 1.0, 1.0f },                       // 880 Hz over a 440 Hz root, at twice the file rate
        { 69, 127, 0.5, 1.0f },                       // the root note: half a frame per output frame
        { 93, 64, 2.0, 8192.0f / 16383.0f },          // two octaves up, half velocity
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        ScopedTempFolder temp;
        InstrumentFolder folder (temp.getChildFile ("Samples"));
        const auto fixture = writeTestInstrument (folder, "Typewriter.xml");

        juce::MPEInstrument instrument;
        SamplerLoader loader (instrument);
        loader.prepareToPlay (voiceRate, blockSize, 2);

        std::atomic<bool> loaded { false };
        loader.LoadFromFileThreaded (fixture.description, loaded);
        for (int i = 0; i < 2000 && (! loaded.load() || loader.threadPool->getNumJobs() > 0); ++i)
            juce::Thread::sleep (5);
        ASSERT_TRUE (loaded.load());
        ASSERT_EQ (loader.getVoices().size(), (size_t) TestInstrument::numVoices);

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (memberChannel, c.note, (juce::uint8) c.velocity), 0);

        // Long enough for the voice level's start-up ramp (10 ms) to settle.
        const int framesToCheck = 6 * blockSize;
        std::vector<float> left, right;
        for (int rendered = 0; rendered < framesToCheck; rendered += blockSize)
        {
            block.clear();
            loader.sampler.renderNextBlock (block, midi, 0, blockSize);
            midi.clear();
            left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
            right.insert (right.end(), block.getReadPointer (1), block.getReadPointer (1) + blockSize);
        }
        ASSERT_TRUE (anyVoiceActive (loader));

        for (int i = (int) (0.02 * voiceRate); i < framesToCheck; ++i)
        {
            const auto expected = TestInstrument::frame (i * c.step) * TestInstrument::gain * c.pressure;
            ASSERT_NEAR (left[(size_t) i], expected, 2.0e-6f) << "frame " << i;
            ASSERT_EQ (right[(size_t) i], left[(size_t) i]) << "frame " << i; // mono file on both channels
        }

        // Note-off: the release (10 ms) runs down to silence and frees the voice.
        midi.addEvent (juce::MidiMessage::noteOff (memberChannel, c.note), 0);
        block.clear();
        loader.sampler.renderNextBlock (block, midi, 0, blockSize);
        midi.clear();
        const auto releaseStart = std::abs (block.getSample (0, 0));
        EXPECT_GT (releaseStart, 0.0f);
        EXPECT_LT (std::abs (block.getSample (0, blockSize - 1)), releaseStart);

        const int releaseFrames = (int) std::ceil (TestInstrument::release * voiceRate);
        for (int rendered = blockSize; rendered <= releaseFrames; rendered += blockSize)
        {
            block.clear();
            loader.sampler.renderNextBlock (block, midi, 0, blockSize);
        }
        block.clear();
        loader.sampler.renderNextBlock (block, midi, 0, blockSize);
        EXPECT_TRUE (isSilent (block));
        EXPECT_FALSE (anyVoiceActive (loader));
    }
}
