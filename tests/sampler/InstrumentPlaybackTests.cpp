#include <gtest/gtest.h>

#include <cmath>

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

/** A curve that no interpolation reproduces by chance: two sines of
    incommensurate periods a few dozen frames long. */
double curvedFrame (int i)
{
    return 0.45 * std::sin (2.0 * juce::MathConstants<double>::pi * i / 37.3)
         + 0.2 * std::cos (2.0 * juce::MathConstants<double>::pi * i / 11.7);
}

/** The four-point Lagrange interpolation of the curve at position x, worked
    out here in double precision: frames n-2 .. n+1 with n = trunc (x), or the
    first four frames below 3. */
double expectedAt (double x)
{
    const int n = juce::jmax (2, (int) x);
    double sum = 0.0;

    for (int k = n - 2; k <= n + 1; ++k)
    {
        double weight = 1.0;
        for (int m = n - 2; m <= n + 1; ++m)
            if (m != k)
                weight *= (x - m) / (double) (k - m);

        sum += weight * curvedFrame (k);
    }

    return sum;
}

bool anyVoiceActive (SamplerLoader& loader)
{
    for (auto* v : loader.getVoices())
        if (v->isActive())
            return true;
    return false;
}
}

// The test instrument, with a curved file in place of its ramp, loaded on the
// loader thread and played with one MPE note: from the very first frame the
// rendered blocks hold the file, interpolated at the note's pitch, at the
// expected level; the note-off releases it into silence.
TEST (InstrumentPlayback, ThreadedLoadThenNoteRendersTheFixtureAndReleasesToSilence)
{
    const struct { int note; int velocity; double step; float pressure; } cases[] = {
        { 81, 127, 1.0, 1.0f },                       // 880 Hz over a 440 Hz root, at twice the file rate
        { 69, 127, 0.5, 1.0f },                       // the root note: half a frame per output frame
        { 93, 64, 2.0, 8192.0f / 16383.0f },          // two octaves up, half velocity
        { 76, 100, 0.5 * std::pow (2.0, 7.0 / 12.0), (float) juce::MPEValue::from7BitInt (100).as14BitInt() / 16383.0f }, // a fifth up: between the frames
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        ScopedTempFolder temp;
        InstrumentFolder folder (temp.getChildFile ("Samples"));
        const auto fixture = writeTestInstrument (folder, "Typewriter.xml");
        juce::AudioBuffer<float> curve (1, TestInstrument::numFrames);
        for (int i = 0; i < TestInstrument::numFrames; ++i)
            curve.setSample (0, i, (float) curvedFrame (i));
        folder.addWav ("tones/ramp.wav", curve, TestInstrument::fileSampleRate);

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

        for (int i = 0; i < framesToCheck; ++i)
        {
            const auto expected = (float) (expectedAt (i * c.step) * TestInstrument::gain * c.pressure);
            // Far below what another interpolation would give on this curve
            // (1e-4 and more), above the float rounding of the playing position.
            ASSERT_NEAR (left[(size_t) i], expected, 1.0e-5f) << "frame " << i;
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
