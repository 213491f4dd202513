#include <gtest/gtest.h>

#include "sampler/MPESamplerVoice.h"
#include "support/SamplerFixture.h"
#include "support/WavFixture.h"

#include <algorithm>
#include <cmath>

using PlinkoraTest::makeNote;
using PlinkoraTest::makeSound;
using PlinkoraTest::renderVoice;

namespace
{
    constexpr float slope = 1.0f / 4096.0f;     // ramp fixtures: frame k holds k * slope

    struct VoiceRig
    {
        explicit VoiceRig (double rate = 44100.0, int blockSize = 8192, int numChannels = 2)
            : voice (rate, blockSize, numChannels) {}

        /** A sound with one sample made from the content, started on the voice. */
        void play (const juce::AudioBuffer<float>& content, double fileRate, int note = 69,
                   int loopMode = MPESamplerSound::noLoop, int loopStart = 0, int loopEnd = 0, int loopFade = -1,
                   float release = 1.0f)
        {
            sound = makeSound (loopMode, release);
            sound->samples.push_back (samples.make (content, fileRate, 440.0, 1.0f, loopStart, loopEnd, loopFade));
            start (note);
        }

        void start (int note, int velocity14 = 16383, double bend = 0.0)
        {
            voice.sound = sound;
            voice.envelopes[0].setParameters (sound->adsr);
            voice.currentNote = makeNote (note, velocity14, bend);
            voice.noteStarted();
        }

        /** Renders one frame at a time, as sub-blocks of a block; returns channel 0. */
        std::vector<float> renderFrameByFrame (int numFrames)
        {
            juce::AudioBuffer<float> out (2, numFrames);
            out.clear();
            for (int i = 0; i < numFrames; ++i)
                voice.renderNextBlock (out, i, 1);
            return { out.getReadPointer (0), out.getReadPointer (0) + numFrames };
        }

        PlinkoraTest::SampleMaker samples;
        std::shared_ptr<MPESamplerSound> sound;
        MPESamplerVoice voice;
    };

    /** Doubles every frame it is handed, counts them, and checks that the view
        names its frames' place in the sources' block. */
    struct CountingEffect : public Ondara::AudioEffect<float>
    {
        void setup (double, int, int, int) override {}
        void processAudio (Ondara::AudioBufferInfo<float>& view) override
        {
            EXPECT_EQ (view.sourceIndex, frames);           // the renders below run from frame 0 on
            frames += view.numSamples;
            for (auto* ch : view.channels)
                for (int i = 0; i < view.numSamples; ++i)
                    ch[i] *= 2.0f;
        }
        int frames = 0;
    };

    float maxAbs (const juce::AudioBuffer<float>& b)
    {
        return b.getMagnitude (0, b.getNumSamples());
    }
}

TEST (MPESamplerVoice, StepFollowsFileRateVoiceRateAndPitch)
{
    struct Case { double fileRate, voiceRate; int note; double bend; double step; };
    const Case cases[] = {
        { 44100.0, 88200.0, 81, 0.0,  1.0 },      // 880 Hz on a 440 Hz root at twice the file's rate
        { 48000.0, 96000.0, 69, 0.0,  0.5 },
        { 44100.0, 44100.0, 57, 12.0, 1.0 },      // an octave of pitch bend
        { 44100.0, 44100.0, 57, 0.0,  0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        VoiceRig rig (c.voiceRate);
        rig.sound = makeSound();
        rig.sound->samples.push_back (rig.samples.make (PlinkoraTest::makeRamp (1, 4000, 0.0f, slope), c.fileRate));
        rig.start (c.note, 16383, c.bend);

        const auto out = renderVoice (rig.voice, 200);
        EXPECT_DOUBLE_EQ (rig.voice.positions[0], 200 * c.step);

        // The ramp is read exactly at whole positions.
        if (c.step == 1.0)
            for (int i = 0; i < 200; ++i)
                ASSERT_EQ (out.getSample (0, i), (float) i * slope) << i;
    }
}

TEST (MPESamplerVoice, InterpolationStencilIsFramesNMinus2ToNPlus1)
{
    PlinkoraTest::SampleMaker samples;

    struct Case { double position; int firstFrame; };
    for (const auto& c : { Case { 2.5, 0 }, Case { 0.5, 0 }, Case { 10.25, 8 }, Case { 100.75, 98 } })
    {
        SCOPED_TRACE (c.position);
        for (int frame = 0; frame < 110; ++frame)
        {
            auto sample = samples.make (PlinkoraTest::makeImpulse (1, 110, frame), 44100.0);
            const bool inStencil = frame >= c.firstFrame && frame < c.firstFrame + 4;
            EXPECT_EQ (MPESamplerVoice::interpolate (*sample, 0, c.position) != 0.0f, inStencil) << frame;
        }
    }

    // The Lagrange weights at 10.25 over the frames 8, 9, 10 and 11.
    const float weights[] = { 0.0390625f, -0.2109375f, 1.0546875f, 0.1171875f };
    for (int k = 0; k < 4; ++k)
    {
        auto sample = samples.make (PlinkoraTest::makeImpulse (1, 20, 8 + k), 44100.0);
        EXPECT_FLOAT_EQ (MPESamplerVoice::interpolate (*sample, 0, 10.25), weights[k]);
    }
}

TEST (MPESamplerVoice, EveryStencilStaysInsideTheSampleAndItsPadding)
{
    // A one-frame file once made the stencil start at frame -1.
    PlinkoraTest::SampleMaker samples;

    for (const int length : { 1, 2, 3, 4, 10 })
    {
        auto sample = samples.make (PlinkoraTest::makeRamp (1, length, 1.0f, 0.0f), 44100.0);
        const auto numFrames = sample->buffer.getNumSamples();

        for (const double position : { -3.0, 0.0, 0.5, 1.0, 2.5, (double) length - 0.25, (double) length + 0.5 })
        {
            SCOPED_TRACE ("length " + juce::String (length) + " position " + juce::String (position));
            const MPESamplerVoice::Stencil stencil (*sample, position);
            EXPECT_GE (stencil.first, 0);
            EXPECT_LE (stencil.first + 4, numFrames);
        }
    }

    // And a one-frame file plays: its frame, then the end of the note.
    VoiceRig rig;
    juce::AudioBuffer<float> oneFrame (1, 1);
    oneFrame.setSample (0, 0, 0.5f);
    rig.play (oneFrame, 44100.0);
    const auto out = renderVoice (rig.voice, 16);
    EXPECT_TRUE (std::isfinite (out.getSample (0, 0)));
    EXPECT_GT (std::abs (out.getSample (0, 0)), 0.0f);
    renderVoice (rig.voice, 1);
    EXPECT_FALSE (rig.voice.isActive());
}

TEST (MPESamplerVoice, FourFramesAtATimeStayInsideTheSampleNearItsStart)
{
    // A whole block runs its steady stretch four frames at a time; one frame
    // per render runs the frame-by-frame stencil, whose bounds the test above
    // holds. Played octaves below its root, a file of a frame or two starts
    // that stretch below frame 2, where the four-frame stencils need the
    // same bounds: without them they read before the sample's first frame.
    struct Case { int numChannels, length, octavesDown; };
    const Case cases[] = { { 1, 1, 3 }, { 2, 1, 3 }, { 1, 2, 3 }, { 2, 3, 2 }, { 1, 1, 1 }, { 2, 2, 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numChannels) + " channels, " + juce::String (c.length) + " frames, "
                      + juce::String (c.octavesDown) + " octaves down");

        juce::AudioBuffer<float> content (c.numChannels, c.length);
        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int i = 0; i < c.length; ++i)
                content.setSample (ch, i, 0.5f - 0.25f * (float) (ch + i));

        const auto note = 69 - 12 * c.octavesDown;
        const auto numFrames = (c.length << c.octavesDown) + 8;

        VoiceRig whole;
        whole.play (content, 44100.0, note);
        const auto quads = renderVoice (whole.voice, numFrames);

        VoiceRig single;
        single.play (content, 44100.0, note);
        const auto frames = single.renderFrameByFrame (numFrames);

        for (int i = 0; i < numFrames; ++i)
            EXPECT_NEAR (quads.getSample (0, i), frames[(size_t) i], 1.0e-6f) << "frame " << i;

        EXPECT_GT (std::abs (quads.getSample (0, 1)), 0.0f);
    }
}

TEST (MPESamplerVoice, AFreeVoiceStartsItsNextNoteFromSilence)
{
    // Attack 0.01 s at 44.1 kHz: 441 frames from 0 to 1.
    constexpr float attackStep = 1.0f / 441.0f;

    enum class End { sampleRanOut, turnedOff, stolenWhileSounding };
    for (const auto end : { End::sampleRanOut, End::turnedOff, End::stolenWhileSounding })
    {
        SCOPED_TRACE ((int) end);
        VoiceRig rig;
        rig.sound = makeSound();
        rig.sound->adsr = { 0.01f, 0.0f, 1.0f, 1.0f };
        rig.sound->samples.push_back (rig.samples.make (PlinkoraTest::makeRamp (1, 1000, 0.5f, 0.0f), 44100.0));
        rig.start (69);                                         // the root: one file frame per frame

        renderVoice (rig.voice, 800);                           // past the attack: the level is 1
        ASSERT_EQ (rig.voice.envelopes[0].envelopeValue, 1.0f);

        if (end == End::sampleRanOut)
            renderVoice (rig.voice, 300);                       // the file ends; the next call frees the voice
        else if (end == End::turnedOff)
            rig.voice.noteStopped (false);

        if (end == End::sampleRanOut)
            renderVoice (rig.voice, 1);

        ASSERT_EQ (rig.voice.isActive(), end == End::stolenWhileSounding);

        rig.start (71);
        renderVoice (rig.voice, 1);
        const auto firstLevel = rig.voice.envelopeSources[0]->getModulationSample (0);
        const auto firstLevelB = rig.voice.envelopeSources[1]->getModulationSample (0);

        if (end == End::stolenWhileSounding)
        {
            EXPECT_EQ (firstLevel, 1.0f);                       // a stolen voice rises from where it is
        }
        else
        {
            EXPECT_NEAR (firstLevel, attackStep, 1.0e-6f);      // from silence
            EXPECT_EQ (firstLevelB, rig.voice.envelopes[1].attackRate);
        }
    }
}

TEST (MPESamplerVoice, ForwardLoopJumpsBackAndCrossFades)
{
    VoiceRig rig (88200.0);
    rig.play (PlinkoraTest::makeRamp (1, 3000, 0.0f, slope), 44100.0, 81, MPESamplerSound::forward, 1000, 2000, 100);

    const auto reads = rig.renderFrameByFrame (3000);

    // Frame 1900 reads 1900; its step lands on 1901, which jumps to 1001.
    EXPECT_EQ (reads[1900], 1900.0f * slope);

    // Across the fade the skipped frames (past 1900) blend into those after the
    // loop start: weight t = (p - 1000) / 100 on the new side.
    const auto blended = [] (double p) { const auto t = (p - 1000.0) / 100.0; return (float) ((p + (1.0 - t) * 900.0) * slope); };
    EXPECT_NEAR (reads[1901], blended (1001.0), 1.0e-6);
    EXPECT_NEAR (reads[1950], blended (1050.0), 1.0e-6);
    EXPECT_NEAR (reads[2000], 1100.0f * slope, 1.0e-6);    // the end of the fade: the new side alone
    EXPECT_EQ (reads[2001], 1101.0f * slope);
    EXPECT_EQ (reads[2800], 1900.0f * slope);               // and round again
    EXPECT_NEAR (reads[2801], blended (1001.0), 1.0e-6);
    EXPECT_DOUBLE_EQ (rig.voice.positions[0], 1200.0);
}

TEST (MPESamplerVoice, ForwardLoopDoesNotClick)
{
    // 8.5 periods in the 900 frames the loop jumps by: without a cross-fade the
    // sine would change sign at every jump.
    const double period = 900.0 / 8.5;
    VoiceRig rig (88200.0);
    rig.play (PlinkoraTest::makeSine (1, 3000, 44100.0 / period, 44100.0, 0.5f), 44100.0, 81,
              MPESamplerSound::forward, 1000, 2000, 100);

    const auto out = renderVoice (rig.voice, 6000);
    float largestStep = 0.0f;
    for (int i = 1; i < 6000; ++i)
        largestStep = std::max (largestStep, std::abs (out.getSample (0, i) - out.getSample (0, i - 1)));

    const auto sineSlope = (float) (juce::MathConstants<double>::twoPi / period * 0.5);
    EXPECT_LT (largestStep, sineSlope + 0.011f);    // the sine's own slope plus the fade's 1 % per frame
}

TEST (MPESamplerVoice, PingPongLoopTurnsAtTheLoopPoints)
{
    VoiceRig rig (88200.0);
    rig.play (PlinkoraTest::makeRamp (1, 3000, 0.0f, slope), 44100.0, 81, MPESamplerSound::pingPong, 1000, 2000, 0);

    const auto reads = rig.renderFrameByFrame (4000);

    // Forward from 0 without turning before the loop, then 1998, 1999, 1998, ..., 1001, 1002, ...
    std::vector<int> expected;
    for (int p = 0; p <= 1999; ++p)  expected.push_back (p);
    for (int p = 1998; p >= 1001; --p) expected.push_back (p);
    for (int p = 1002; p <= 1999; ++p) expected.push_back (p);
    expected.push_back (1998);

    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ (reads[i], (float) expected[i] * slope) << "frame " << i;
}

TEST (MPESamplerVoice, AStepLongerThanTheLoopStillTurnsInsideIt)
{
    // Ping-pong over frames 10..20 of a ramp: once the note plays inside the
    // loop, a bend up to steps of a few frames or of thousands keeps every
    // frame it reads inside the loop (a turn once sent the position that far
    // past the loop's other end, below the sample's start).
    const auto ramp = PlinkoraTest::makeRamp (1, 1000, 0.0f, slope);

    for (const double bend : { 12.0, 40.0, 96.0, 192.0 })
    {
        SCOPED_TRACE ("bend " + juce::String (bend));
        VoiceRig rig;
        rig.play (ramp, 44100.0, 69, MPESamplerSound::pingPong, 10, 20, 0);
        rig.renderFrameByFrame (16);

        rig.voice.currentNote.totalPitchbendInSemitones = bend;
        rig.voice.notePitchbendChanged();
        const auto reads = rig.renderFrameByFrame (1000);

        const auto outside = std::count_if (reads.begin(), reads.end(), [] (float r)
        {
            return ! (r >= 10.0f * slope - 1.0e-6f && r <= 20.0f * slope + 1.0e-6f);
        });
        EXPECT_EQ (outside, 0);
    }
}

TEST (MPESamplerVoice, APitchBendIsKeptToTheMostMpeRangesGive)
{
    struct Case { double bend, heard; };
    const Case cases[] = {
        { 0.0, 0.0 }, { 48.0, 48.0 }, { -96.0, -96.0 }, { 192.0, 192.0 }, { -192.0, -192.0 },
        { 193.0, 192.0 }, { 16383.0, 192.0 }, { -16383.0, -192.0 }, { 1.0e300, 192.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bend);
        const auto frequency = MPESamplerVoice::noteFrequency (127, c.bend);
        EXPECT_TRUE (std::isfinite (frequency));
        EXPECT_DOUBLE_EQ (frequency, 440.0 * std::pow (2.0, (127.0 + c.heard - 69.0) / 12.0));
    }
}

TEST (MPESamplerVoice, OneShotAndNoteOffModes)
{
    const auto ramp = PlinkoraTest::makeRamp (1, 100, 0.0f, slope);

    {
        SCOPED_TRACE ("one-shot: a note-off does not release, the sample plays to its end");
        VoiceRig rig;
        rig.play (ramp, 44100.0, 69, MPESamplerSound::oneShot);
        renderVoice (rig.voice, 50);
        rig.voice.noteStopped (true);
        EXPECT_EQ (rig.voice.playState, 2);
        EXPECT_EQ (rig.voice.envelopes[0].state, ADSR::sustain);
        EXPECT_NE (rig.voice.envelopes[1].state, ADSR::release);

        const auto out = renderVoice (rig.voice, 60);
        EXPECT_EQ (out.getSample (0, 0), 50.0f * slope);
        EXPECT_EQ (out.getSample (0, 49), 99.0f * slope);
        EXPECT_EQ (out.getSample (0, 50), 0.0f);
        EXPECT_TRUE (rig.voice.isActive());                 // ends at the start of the next call
        renderVoice (rig.voice, 1);
        EXPECT_FALSE (rig.voice.isActive());
        EXPECT_EQ (rig.voice.playState, 0);
    }
    {
        SCOPED_TRACE ("note-off: silent while held, then the sample from frame 0");
        VoiceRig rig;
        rig.play (ramp, 44100.0, 69, MPESamplerSound::noteOff);
        EXPECT_EQ (maxAbs (renderVoice (rig.voice, 500)), 0.0f);
        EXPECT_EQ (rig.voice.positions[0], 0.0);
        EXPECT_TRUE (rig.voice.isActive());

        rig.voice.noteStopped (true);
        EXPECT_EQ (rig.voice.envelopes[0].state, ADSR::sustain);
        const auto out = renderVoice (rig.voice, 120);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (out.getSample (0, i), (float) i * slope) << i;
        EXPECT_EQ (out.getSample (0, 100), 0.0f);
        renderVoice (rig.voice, 1);
        EXPECT_FALSE (rig.voice.isActive());
    }
    {
        SCOPED_TRACE ("no loop, release 0: the note ends at the note-off's next frame");
        VoiceRig rig;
        rig.play (PlinkoraTest::makeRamp (1, 1000, 0.5f, 0.0f), 44100.0, 69, MPESamplerSound::noLoop, 0, 0, -1, 0.0f);
        renderVoice (rig.voice, 10);
        rig.voice.noteStopped (true);
        const auto out = renderVoice (rig.voice, 10);
        EXPECT_FALSE (rig.voice.isActive());
        EXPECT_EQ (maxAbs (out), 0.0f);
    }
}

TEST (MPESamplerVoice, SampleChannelsFeedOutputChannels)
{
    VoiceRig rig (44100.0, 256, 3);
    juce::AudioBuffer<float> stereo (2, 100);
    stereo.clear();
    stereo.setSample (0, 10, 0.25f);
    stereo.setSample (1, 10, -0.5f);

    rig.play (stereo, 44100.0);
    auto out = renderVoice (rig.voice, 20, 3);
    EXPECT_EQ (out.getSample (0, 10), 0.25f);
    EXPECT_EQ (out.getSample (1, 10), -0.5f);
    EXPECT_EQ (out.getSample (2, 10), -0.5f);              // the right channel feeds channels above 1

    VoiceRig mono;
    mono.play (PlinkoraTest::makeImpulse (1, 100, 10, 0.25f), 44100.0);
    out = renderVoice (mono.voice, 20);
    EXPECT_EQ (out.getSample (0, 10), 0.25f);
    EXPECT_EQ (out.getSample (1, 10), 0.25f);
}

TEST (MPESamplerVoice, SequenceModesChooseTheSamples)
{
    PlinkoraTest::SampleMaker samples;
    const auto silence = PlinkoraTest::makeImpulse (1, 10, -1);

    const auto soundWith = [&] (int mode, int count)
    {
        auto sound = makeSound();
        sound->sequenceMode = mode;
        for (int i = 0; i < count; ++i)
            sound->samples.push_back (samples.make (silence, 44100.0));
        return sound;
    };

    const auto picks = [] (MPESamplerSound& sound, int n)
    {
        std::vector<std::vector<int>> result;
        for (int i = 0; i < n; ++i)
            result.push_back (sound.getSamplesToPlay());
        return result;
    };

    using Picks = std::vector<std::vector<int>>;
    EXPECT_EQ (picks (*soundWith (MPESamplerSound::roundRobin, 3), 4), (Picks { { 1 }, { 2 }, { 0 }, { 1 } }));
    EXPECT_EQ (picks (*soundWith (MPESamplerSound::randomNoRepeat, 1), 3), (Picks { { 0 }, { 0 }, { 0 } }));
    EXPECT_EQ (picks (*soundWith (MPESamplerSound::always, 3), 2), (Picks { { 0, 1, 2 }, { 0, 1, 2 } }));
    EXPECT_EQ (picks (*soundWith (7, 3), 1), (Picks { {} }));
    EXPECT_EQ (picks (*soundWith (MPESamplerSound::roundRobin, 0), 1), (Picks { {} }));

    // "random" over two samples alternates strictly; true random only stays in range.
    auto random = soundWith (MPESamplerSound::randomNoRepeat, 2);
    auto previous = random->getSamplesToPlay();
    for (int i = 0; i < 50; ++i)
    {
        auto next = random->getSamplesToPlay();
        ASSERT_EQ (next.size(), 1u);
        EXPECT_NE (next, previous);
        previous = next;
    }

    auto trueRandom = soundWith (MPESamplerSound::trueRandom, 4);
    for (const auto& p : picks (*trueRandom, 50))
        EXPECT_TRUE (p.size() == 1 && p[0] >= 0 && p[0] < 4);

    // An unknown mode plays nothing, and the voice is free after one frame.
    VoiceRig rig;
    rig.sound = soundWith (7, 3);
    rig.start (69);
    EXPECT_TRUE (rig.voice.isActive());
    renderVoice (rig.voice, 1);
    EXPECT_FALSE (rig.voice.isActive());
}

TEST (MPESamplerVoice, AlwaysModeSumsItsSamplesAndFiltersOncePerFrame)
{
    VoiceRig rig;
    rig.sound = makeSound();
    rig.sound->sequenceMode = MPESamplerSound::always;
    for (int k = 0; k < 3; ++k)
        rig.sound->samples.push_back (rig.samples.make (PlinkoraTest::makeImpulse (1, 100, 10 + k, 0.125f * (float) (k + 1)), 44100.0));

    auto effect = std::make_shared<CountingEffect>();
    rig.voice.effects = { effect, nullptr };
    rig.start (69);
    EXPECT_EQ (rig.voice.playingIndices, (std::vector<int> { 0, 1, 2 }));

    juce::AudioBuffer<float> both (2, 100);
    both.clear();
    both.setSample (0, 3, 1.0f);                        // output already holding a signal is added to
    rig.voice.renderNextBlock (both, 0, 100);

    EXPECT_EQ (effect->frames, 100);
    EXPECT_EQ (both.getSample (0, 3), 1.0f);
    EXPECT_EQ (both.getSample (0, 10), 0.25f);          // each sample's impulse, doubled by the effect
    EXPECT_EQ (both.getSample (0, 11), 0.5f);
    EXPECT_EQ (both.getSample (1, 12), 0.75f);
}

TEST (MPESamplerVoice, SeveralEffectsRunInListOrderOnEveryFrame)
{
    /** Adds an offset to the frame, so that its place in the list shows in the output. */
    struct OffsetEffect : public CountingEffect
    {
        void processAudio (Ondara::AudioBufferInfo<float>& view) override
        {
            frames += view.numSamples;
            for (auto* ch : view.channels)
                for (int i = 0; i < view.numSamples; ++i)
                    ch[i] += 0.5f;
        }
    };

    VoiceRig rig;
    rig.play (PlinkoraTest::makeImpulse (1, 100, 10, 0.25f), 44100.0);
    auto offset = std::make_shared<OffsetEffect>();
    auto doubling = std::make_shared<CountingEffect>();
    rig.voice.effects = { offset, nullptr, doubling };

    juce::AudioBuffer<float> out (2, 50);
    out.clear();
    rig.voice.renderNextBlock (out, 0, 50);

    EXPECT_EQ (offset->frames, 50);
    EXPECT_EQ (doubling->frames, 50);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (out.getSample (c, 5), 1.0f);         // (0 + 0.5) * 2
        EXPECT_EQ (out.getSample (c, 10), 1.5f);        // (0.25 + 0.5) * 2
    }
}

TEST (MPESamplerVoice, ExpressionAndModulationSources)
{
    VoiceRig rig (96000.0);
    rig.play (PlinkoraTest::makeRamp (1, 50000, 0.5f, 0.0f), 48000.0);
    rig.voice.currentNote = makeNote (60, 4096, 2.0);
    rig.voice.currentNote.timbre = juce::MPEValue::from14BitInt (12352);
    rig.voice.noteStarted();

    // Pitch bend present at note-on: no glide.
    EXPECT_DOUBLE_EQ (rig.voice.smoothedFrequency.getCurrentValue(), 440.0 * std::pow (2.0, (62.0 - 69.0) / 12.0));
    EXPECT_FALSE (rig.voice.smoothedFrequency.isSmoothing());

    renderVoice (rig.voice, 4);
    const auto velocity = 4096.0f / 16383.0f;
    EXPECT_EQ (rig.voice.pressureSource->getModulationSample (0), velocity);
    EXPECT_EQ (rig.voice.velocitySource->getModulationSample (3), velocity);
    EXPECT_EQ (rig.voice.noteSource->getModulationSample (0), (float) (60.0 / 127.0));
    EXPECT_NEAR (rig.voice.timbreSource->getModulationSample (0), 0.507874f, 1.0e-6f);
    EXPECT_EQ (rig.voice.envelopeSources[0]->getModulationSample (0), 1.0f);
    EXPECT_EQ (rig.voice.envelopeSources[1]->getModulationSample (0), rig.voice.envelopes[1].attackRate);

    // A pressure change ramps over 0.01 s: 960 samples at 96 kHz.
    rig.voice.currentNote.pressure = juce::MPEValue::from14BitInt (16383);
    rig.voice.notePressureChanged();
    renderVoice (rig.voice, 959);
    EXPECT_LT (rig.voice.smoothedPressure.getCurrentValue(), 1.0);
    renderVoice (rig.voice, 1);
    EXPECT_DOUBLE_EQ (rig.voice.smoothedPressure.getCurrentValue(), 1.0);
}

TEST (MPESamplerVoice, LevelFollowsTheVelocityFromTheFirstFrame)
{
    // Right after preparation, a soft note starts at its own level, not near full level.
    for (const int velocity14 : { 0, 4096, 16383 })
    {
        SCOPED_TRACE (velocity14);
        VoiceRig rig;
        rig.play (PlinkoraTest::makeRamp (1, 1000, 0.5f, 0.0f), 44100.0);
        rig.start (69, velocity14);

        const auto out = renderVoice (rig.voice, 500);
        const auto expected = 0.5f * (float) velocity14 / 16383.0f;
        EXPECT_NEAR (out.getSample (0, 0), expected, 1.0e-6f);
        EXPECT_NEAR (maxAbs (out), expected, 1.0e-6f);
    }
}

TEST (MPESamplerVoice, DoubleOutputMatchesFloatOutput)
{
    VoiceRig a, b;
    const auto sine = PlinkoraTest::makeSine (2, 2000, 311.0, 44100.0);
    a.play (sine, 44100.0, 64, MPESamplerSound::forward, 100, 1500, 50);
    b.play (sine, 44100.0, 64, MPESamplerSound::forward, 100, 1500, 50);

    const auto f = renderVoice (a.voice, 3000);
    juce::AudioBuffer<double> d (2, 3000);
    d.clear();
    b.voice.renderNextBlock (d, 0, 3000);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ ((double) f.getSample (ch, i), d.getSample (ch, i));
}

TEST (MPESamplerVoice, LoopPointsOutsideTheSampleStayBounded)
{
    // An instrument file's loop start far before the file: unclamped, the loop
    // would jump to position -100000 and the interpolation would extrapolate.
    const auto sine = PlinkoraTest::makeSine (1, 2000, 440.0, 44100.0, 0.5f);

    for (const auto& loop : { std::pair<int, int> { -100000, 500 }, { 300, 2000000 }, { -10, -5 } })
    {
        for (const int mode : { (int) MPESamplerSound::forward, (int) MPESamplerSound::pingPong })
        {
            SCOPED_TRACE (juce::String (loop.first) + " " + juce::String (loop.second) + " mode " + juce::String (mode));
            VoiceRig rig;
            rig.play (sine, 44100.0, 93, mode, loop.first, loop.second, 0);
            const auto out = renderVoice (rig.voice, 8000);
            EXPECT_LE (maxAbs (out), 0.6f);
        }
    }
}
