/*
 * Checks how a Sample is built from an audio file, which files it refuses, and which notes and
 * velocities a sound's zone accepts. The helper writes a buffer to a temporary WAV, opens a reader
 * on it and hands that to the Sample constructor, so the expectations cover the whole way from
 * disk to memory. Refusals travel as a SampleLoadError, which the helper turns into a plain reason
 * to compare.
 */
#include <gtest/gtest.h>

#include "sampler/MPESamplerSound.h"
#include "support/TestHome.h"
#include "support/WavFixture.h"

#include <optional>

namespace
{
    struct SampleFiles
    {
        /** Writes the content as a float WAV and builds a Sample from it. */
        std::unique_ptr<Sample> load (const juce::AudioBuffer<float>& content, double rate,
                                      int loopStart = 0, int loopEnd = 0, int loopFade = -1)
        {
            // The running count gives each WAV a new name (s1.wav, s2.wav), so one instance can
            // serve a whole table of cases.
            const auto file = folder.getChildFile ("s" + juce::String (++count) + ".wav");
            EXPECT_TRUE (PlinkoraTest::writeWav (file, content, rate));
            auto reader = PlinkoraTest::openAudioFile (file);
            EXPECT_NE (reader, nullptr);
            return std::make_unique<Sample> (*reader, 440.0, 0.5f, loopStart, loopEnd, loopFade);
        }

        /** The reason a file is refused, or nothing when it loads. */
        std::optional<SampleLoadError::Reason> refusal (const juce::File& file)
        {
            auto reader = PlinkoraTest::openAudioFile (file);
            EXPECT_NE (reader, nullptr) << file.getFileName();
            // Nothing is also returned when the file could not be opened, but the expectation
            // above has then failed the test already, so this is not mistaken for a good load.
            if (reader == nullptr)
                return {};
            try
            {
                Sample sample (*reader, 440.0, 1.0f, 0, 0, -1);
                return {};
            }
            catch (const SampleLoadError& e)
            {
                EXPECT_STREQ (e.what(), "Unable to load sample");
                return e.reason;
            }
        }

        PlinkoraTest::ScopedTempFolder folder;
        int count = 0;
    };
}

TEST (Sample, LoopPointsAndFadeAreNormalised)
{
    struct Case { const char* name; int length; double rate; int start, end, fade; int expStart, expEnd, expFade; };
    // Loop ends are inclusive, so the whole of a 1000-frame file is 0 to 999. At 48 kHz 50 ms is
    // 2400 frames: the loop 200 to 900 spans 700 and takes its half, 350, while 0 to 9999 has a
    // half of 4999 and keeps 2400. Only -1 asks for this; -5 passes through. Points 5000 and 6000
    // both clamp to 999, which leaves no loop, so the whole file is used.
    const Case cases[] = {
        { "defaults loop the whole file",          1000, 48000.0,    0,    0,  100,   0, 999, 100 },
        { "start after end loops the whole file",  1000, 48000.0, 1000,  500,  100,   0, 999, 100 },
        { "a valid loop stays",                    1000, 48000.0,  200,  900,  100, 200, 900, 100 },
        { "automatic fade is 50 ms, at most half", 1000, 48000.0,  200,  900,   -1, 200, 900, 350 },
        { "automatic fade of a long loop",        10000, 48000.0,    0, 9999,   -1,   0, 9999, 2400 },
        { "other negative fades stay",             1000, 48000.0,  200,  900,   -5, 200, 900,  -5 },
        { "a one-frame file",                         1, 48000.0,    0,    0,   -1,   0,   0,   0 },
        // Loop points outside the file are clamped into it.
        { "negative start",                        1000, 48000.0,  -50,  500,   10,   0, 500,  10 },
        { "end past the file",                     1000, 48000.0,  200, 5000,   10, 200, 999,  10 },
        { "both past the file",                    1000, 48000.0, 5000, 6000,   10,   0, 999,  10 },
        { "both negative",                         1000, 48000.0, -900, -100,   10,   0, 999,  10 },
    };

    SampleFiles files;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = files.load (PlinkoraTest::makeRamp (1, c.length), c.rate, c.start, c.end, c.fade);
        EXPECT_EQ (s->length, c.length);
        EXPECT_EQ (s->fileSampleRate, c.rate);
        EXPECT_EQ (s->loopStart, c.expStart);
        EXPECT_EQ (s->loopEnd, c.expEnd);
        EXPECT_EQ (s->loopFade, c.expFade);
    }
}

TEST (Sample, HoldsTheFileFollowedByFourSilentFrames)
{
    SampleFiles files;
    auto content = PlinkoraTest::makeRamp (2, 1000, 0.25f, 0.001f);
    // The right channel is the left one negated, so swapped or duplicated channels would show.
    for (int i = 0; i < 1000; ++i)
        content.setSample (1, i, -content.getSample (0, i));

    auto s = files.load (content, 44100.0);
    ASSERT_EQ (s->buffer.getNumChannels(), 2);
    ASSERT_EQ (s->buffer.getNumSamples(), 1004);
    ASSERT_EQ (s->channelPointers.size(), 2u);
    EXPECT_EQ (s->rootFrequency, 440.0);
    EXPECT_EQ (s->gain, 0.5f);

    for (int ch = 0; ch < 2; ++ch)
    {
        // The cached pointers must lead into the sample's own buffer, not into a temporary used
        // while reading.
        EXPECT_EQ (s->channelPointers[(size_t) ch], s->buffer.getReadPointer (ch));
        // A float WAV keeps the values as they are, so exact equality holds. The assertion stops
        // at the first difference instead of reporting up to a thousand.
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (s->buffer.getSample (ch, i), content.getSample (ch, i)) << ch << ":" << i;
        for (int i = 1000; i < 1004; ++i)
            EXPECT_EQ (s->buffer.getSample (ch, i), 0.0f);
    }
}

TEST (Sample, KeepsAtMostTwoChannels)
{
    struct Case { int fileChannels, sampleChannels; };
    SampleFiles files;

    for (const auto& c : { Case { 1, 1 }, Case { 2, 2 }, Case { 6, 2 } })
    {
        SCOPED_TRACE (c.fileChannels);
        juce::AudioBuffer<float> content (c.fileChannels, 16);
        for (int ch = 0; ch < c.fileChannels; ++ch)
            for (int i = 0; i < 16; ++i)
                content.setSample (ch, i, 0.1f * (float) (ch + 1));

        auto s = files.load (content, 44100.0);
        ASSERT_EQ (s->buffer.getNumChannels(), c.sampleChannels);
        // Channel values are 0.1, 0.2 and so on up to 0.6, so finding 0.1 and 0.2 shows that the
        // six-channel file keeps its first two channels and is not mixed down.
        for (int ch = 0; ch < c.sampleChannels; ++ch)
            EXPECT_EQ (s->buffer.getSample (ch, 5), 0.1f * (float) (ch + 1));
    }
}

TEST (Sample, RefusesFilesItCannotHold)
{
    SampleFiles files;

    const auto empty = files.folder.getChildFile ("empty.wav");
    ASSERT_TRUE (PlinkoraTest::writeWav (empty, juce::AudioBuffer<float> (1, 0), 44100.0));
    EXPECT_EQ (files.refusal (empty), SampleLoadError::Reason::noFrames);

    // Headers that claim more audio than the file holds.
    struct Case { const char* name; int channels, bits; juce::uint32 claimedBytes; };
    // The second count still fits a signed 32-bit int, with 7 to spare, so a check for overflow of
    // the count alone would let it through; the memory limit has to refuse it.
    const Case cases[] = {
        { "frame count does not fit 32 bits", 1, 8,  0xfffffff0u },   // 4294967280 frames
        { "frame count near the 32-bit limit", 1, 16, 0xfffffff0u },  // 2147483640 frames: 8 GiB as float
        { "more memory than allowed",         2, 16, 0x40000000u },   // 268 million stereo frames: 2 GiB as float
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = files.folder.getChildFile (juce::String (c.name).replaceCharacter (' ', '_') + ".wav");
        ASSERT_TRUE (PlinkoraTest::writeWavHeaderClaiming (file, c.channels, c.bits, 44100, c.claimedBytes));
        EXPECT_EQ (files.refusal (file), SampleLoadError::Reason::tooLarge);
    }

    // A short but honest file still loads.
    const auto small = files.folder.getChildFile ("small.wav");
    // Sixteen bytes are claimed and sixteen are there: 8 frames of 16-bit mono.
    ASSERT_TRUE (PlinkoraTest::writeWavHeaderClaiming (small, 1, 16, 44100, 16, 16));
    EXPECT_EQ (files.refusal (small), std::nullopt);
}

TEST (MPESamplerSound, Zones)
{
    MPESamplerSound sound;
    sound.minNote = 60;
    sound.maxNote = 72;
    sound.minVelocity = 0.0f;
    sound.maxVelocity = 0.5f;

    // The upper note is exclusive: 60 to 72 accepts 60 up to 71.
    EXPECT_FALSE (sound.containsNote (59));
    EXPECT_TRUE (sound.containsNote (60));
    EXPECT_TRUE (sound.containsNote (71));
    EXPECT_FALSE (sound.containsNote (72));

    // Velocity works the other way round, with the lower bound exclusive and the upper one
    // inclusive. A minimum of 0 therefore leaves out velocity 0, and 8192 / 16383, about 0.50003,
    // is just past the maximum.
    EXPECT_FALSE (sound.containsVelocity (0.0f));
    EXPECT_TRUE (sound.containsVelocity (0.5f));
    EXPECT_FALSE (sound.containsVelocity (8192.0f / 16383.0f));

    MPESamplerSound fresh;      // a new sound: default envelope, forward loop, empty zone
    EXPECT_EQ (fresh.adsr.attack, 0.1f);
    EXPECT_EQ (fresh.adsr.sustain, 1.0f);
    EXPECT_EQ (fresh.loopMode, MPESamplerSound::forward);
    EXPECT_FALSE (fresh.containsNote (0));
}
