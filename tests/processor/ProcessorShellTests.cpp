#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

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
    EXPECT_FALSE (p->checkBusesLayoutSupported (none));
}

TEST (ProcessorShell, BlocksLongerThanPreparedAreRenderedInPiecesWithoutOverrun)
{
    std::unique_ptr<AudioProcessor> p (createPluginFilter());
    p->setRateAndBufferSizeDetails (48000.0, 64);
    p->prepareToPlay (48000.0, 64);

    AudioBuffer<float> buffer (2, 1000);
    buffer.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            buffer.setSample (ch, i, 1.0f);

    MidiBuffer midi;
    midi.addEvent (MidiMessage::noteOn (2, 60, (uint8) 100), 500);
    p->processBlock (buffer, midi);

    // No sound without content; every sample was written.
    EXPECT_EQ (buffer.getMagnitude (0, 1000), 0.0f);
}

TEST (ProcessorShell, AudioUnitParameterNumbersFollowFromTheIdText)
{
    auto number = [] (const String& id)
    {
        uint32 h = 0;
        for (auto c = id.getCharPointer(); ! c.isEmpty(); ++c)
            h = 31u * h + (uint32) *c;
        return (int32) (h & 0x7fffffffu);
    };

    // The framework computes the same number from the ID string.
    std::unique_ptr<AudioProcessor> p (createPluginFilter());
    for (auto id : { "cutoff", "inst", "gain" })
        EXPECT_EQ (number (id), (int32) (String (id).hashCode() & 0x7fffffff)) << id;
    EXPECT_EQ (number ("inst"), 3237446);
}
