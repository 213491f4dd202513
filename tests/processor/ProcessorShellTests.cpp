/*
 * Checks the plugin's outer contract with a host: its fixed answers, the bus layouts it accepts,
 * blocks longer than announced, and the numbers derived from parameter IDs. The first two tests
 * and the last only query a processor from createPluginFilter. The block test plays two equally
 * prepared processors side by side, one with long blocks and one with short ones, and compares
 * their output sample by sample.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/PlayingProcessor.h"

using namespace juce;

TEST (ProcessorShell, IdentityAndFixedHostAnswers)
{
    std::unique_ptr<AudioProcessor> p (createPluginFilter());
    ASSERT_NE (dynamic_cast<HalcyraAudioProcessor*> (p.get()), nullptr);

    EXPECT_EQ (p->getName(), "Plinkora");
    EXPECT_TRUE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_FALSE (p->isMidiEffect());
    EXPECT_FALSE (p->supportsMPE());
    EXPECT_EQ (p->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p->hasEditor());

    EXPECT_EQ (p->getBusCount (true), 0);
    ASSERT_EQ (p->getBusCount (false), 1);
    EXPECT_EQ (p->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p->getBus (false, 0)->getCurrentLayout(), AudioChannelSet::stereo());
    EXPECT_TRUE (p->getBus (false, 0)->isEnabledByDefault());
    EXPECT_EQ (p->getTotalNumInputChannels(), 0);
    EXPECT_EQ (p->getTotalNumOutputChannels(), 2);
}

TEST (ProcessorShell, OnlyAStereoMainOutputIsSupported)
{
    std::unique_ptr<AudioProcessor> p (createPluginFilter());

    struct Case { AudioChannelSet set; bool supported; };
    const Case cases[] = { { AudioChannelSet::stereo(), true },
                           { AudioChannelSet::mono(), false },
                           { AudioChannelSet::create5point1(), false },
                           { AudioChannelSet::disabled(), false } };

    for (const auto& c : cases)
    {
        AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (c.set);
        EXPECT_EQ (p->checkBusesLayoutSupported (layout), c.supported) << c.set.getDescription();
    }

    AudioProcessor::BusesLayout none;
    // A layout with no output bus at all is a separate case from a disabled one: here the bus
    // count already differs from the processor's single output.
    EXPECT_FALSE (p->checkBusesLayoutSupported (none));
}

// A host block longer than the prepared maximum is rendered in pieces of the
// prepared length. With content playing, the pieces join without a seam: the
// output is the very output of the same host feeding blocks of the prepared
// length, every sample of the long block written, the note at its moment.
TEST (ProcessorShell, BlocksLongerThanPreparedAreRenderedInPiecesWithoutASeam)
{
    constexpr int prepared = 64, longBlock = 1000, notePosition = 500;

    // Two processors are needed because voices and filters carry state from block to block. Both
    // get the same history, so any difference comes from the block length alone.
    PlinkoraTest::PlayingProcessor whole, pieces;
    ASSERT_TRUE (whole.startPlayingTypewriter (48000.0, prepared));
    ASSERT_TRUE (pieces.startPlayingTypewriter (48000.0, prepared));

    // The rounds cover the start of a note, a block in which it is simply held, and its release,
    // with the state of both processors carried over between them.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        MidiBuffer midi;
        if (round == 0)
            midi.addEvent (MidiMessage::noteOn (2, 60, (uint8) 100), notePosition);
        if (round == 2)
            midi.addEvent (MidiMessage::noteOff (2, 60), notePosition);

        const auto longOutput = whole.render (midi, longBlock);

        AudioBuffer<float> pieceOutput (2, longBlock);
        // 1000 samples make 15 pieces of 64 and a last one of 40. The event at 500 falls into the
        // piece that starts at 448 and is sent there at offset 52, as positions count from the
        // start of each piece.
        for (int start = 0; start < longBlock; start += prepared)
        {
            const int length = jmin (prepared, longBlock - start);
            MidiBuffer pieceMidi;
            for (const auto m : midi)
                if (m.samplePosition >= start && m.samplePosition < start + length)
                    pieceMidi.addEvent (m.getMessage(), m.samplePosition - start);

            const auto out = pieces.render (pieceMidi, length);
            for (int ch = 0; ch < 2; ++ch)
                pieceOutput.copyFrom (ch, start, out, ch, 0, length);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < longBlock; ++i)
                ASSERT_FLOAT_EQ (longOutput.getSample (ch, i), pieceOutput.getSample (ch, i)) << "channel " << ch << ", sample " << i;

        if (round == 0)
        {
            EXPECT_EQ (PlinkoraTest::peak (longOutput, 0, notePosition), 0.0f) << "silence before the note, every sample written";
            EXPECT_GT (PlinkoraTest::peak (longOutput, notePosition), 0.0f) << "the note starts";
        }
        if (round == 1)
            EXPECT_GT (PlinkoraTest::peak (longOutput), 1.0e-4f) << "the note sounds";
    }
}

TEST (ProcessorShell, AudioUnitParameterNumbersFollowFromTheIdText)
{
    auto number = [] (const String& id)
    {
        uint32 h = 0;
        // Unsigned arithmetic lets the sum wrap around, and the mask then clears the top bit so
        // the number is never negative. For cutoff the sum is 2945903597, which the mask turns
        // into 798419949.
        for (auto c = id.getCharPointer(); ! c.isEmpty(); ++c)
            h = 31u * h + (uint32) *c;
        return (int32) (h & 0x7fffffffu);
    };

    // The framework computes the same number from the ID string.
    std::unique_ptr<AudioProcessor> p (createPluginFilter());
    for (auto id : { "cutoff", "inst", "gain" })
        EXPECT_EQ (number (id), (int32) (String (id).hashCode() & 0x7fffffff)) << id;
    // Worked by hand from the character codes: 105, then 105 x 31 + 110 = 3365, then 3365 x 31 +
    // 115 = 104430, then 104430 x 31 + 116 = 3237446. Another ID text would in general give
    // another number.
    EXPECT_EQ (number ("inst"), 3237446);
}
