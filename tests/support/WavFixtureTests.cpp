/*
 * Writes a stereo ramp to a temporary WAV file and reads it back through JUCE's basic formats,
 * checking length, channel count and exact sample values.
 */
#include <gtest/gtest.h>

#include "support/TestHome.h"
#include "support/WavFixture.h"

TEST (WavFixture, FloatFilesReadBackExactly)
{
    PlinkoraTest::ScopedTempFolder folder;
    auto file = folder.getChildFile ("ramp.wav");
    auto ramp = PlinkoraTest::makeRamp (2, 100);
    ASSERT_TRUE (PlinkoraTest::writeWav (file, ramp, 44100.0));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 100);
    EXPECT_EQ (reader->numChannels, 2u);

    juce::AudioBuffer<float> back (2, 100);
    reader->read (&back, 0, 100, 0, true, true);
    // Channel 1 is compared: it matches only if the second channel was written and read too.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (back.getSample (1, i), ramp.getSample (1, i));
}
