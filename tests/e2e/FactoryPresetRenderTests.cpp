#include <gtest/gtest.h>

#include "contentpack/ContentPack.h"
#include "contentpack/Instruments.h"
#include "processor/PluginProcessor.h"
#include "support/FactoryPresetTable.h"
#include "support/ProcessorRig.h"
#include "support/TestHome.h"

using namespace juce;
using PlinkoraTest::ProcessorRig;
using PlinkoraTest::TimedMidi;

namespace
{
/** About a second of MPE playing: notes on their own member channels across
    the drum notes and the keyboard range, a loud three-note chord, pressure,
    timbre and pitch bend moving under held notes, then the releases. */
std::vector<TimedMidi> phrase()
{
    std::vector<TimedMidi> events {
        { 0,     MidiMessage::noteOn (2, 36, (uint8) 110) },
        { 2400,  MidiMessage::noteOn (3, 60, (uint8) 80) },
        { 7200,  MidiMessage::noteOn (4, 38, (uint8) 127) },
        { 7200,  MidiMessage::noteOn (5, 64, (uint8) 127) },
        { 7200,  MidiMessage::noteOn (6, 67, (uint8) 127) },
        { 12000, MidiMessage::noteOff (2, 36) },
        { 19200, MidiMessage::noteOn (7, 42, (uint8) 100) },
        { 19200, MidiMessage::noteOn (8, 72, (uint8) 120) },
    };

    for (int step = 0; step < 16; ++step)
    {
        const int at = 4800 + step * 1200;
        events.push_back ({ at, MidiMessage::channelPressureChange (3, 8 * step) });
        events.push_back ({ at, MidiMessage::controllerEvent (5, 74, 127 - 8 * step) });
        events.push_back ({ at, MidiMessage::pitchWheel (6, 8192 + 400 * step) });
    }

    for (const auto& [channel, note] : { std::pair { 3, 60 }, { 4, 38 }, { 5, 64 }, { 6, 67 }, { 7, 42 }, { 8, 72 } })
        events.push_back ({ 28800, MidiMessage::noteOff (channel, note) });

    return events;
}

/** Writes one instrument of the demo content, and a manifest of its files,
    into the folder: a complete sample folder for a preset that plays only
    that instrument, at a fraction of the cost of the whole pack. */
Result writeInstrumentContent (const File& folder, int instrumentIndex)
{
    const auto& instruments = ContentPack::Instruments::all();
    if (! isPositiveAndBelow (instrumentIndex, (int) instruments.size()) || ! folder.createDirectory())
        return Result::fail ("Cannot write instrument " + String (instrumentIndex) + " into " + folder.getFullPathName());

    ContentPack::PackWriter writer (folder);
    instruments[(size_t) instrumentIndex].write (writer);
    if (writer.getResult().failed())
        return writer.getResult();

    const auto manifest = folder.getChildFile (ContentPack::manifestFileName);
    return manifest.replaceWithText (writer.getWrittenFiles().joinIntoString ("\n") + "\n", false, false, "\n")
               ? Result::ok()
               : Result::fail ("Cannot write " + manifest.getFullPathName());
}

/** A fresh home, made before the processor, which finds its sample folder
    from the home when it is built. */
class FactoryPresetRender : public ::testing::TestWithParam<int>
{
protected:
    PlinkoraTest::ScopedTestHome home;
    HalcyraAudioProcessor processor;
};

std::string testName (const ::testing::TestParamInfo<int>& info)
{
    return String (PlinkoraTest::factoryPresets()[(size_t) info.param].name).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
        .toStdString();
}
}

TEST_P (FactoryPresetRender, APhraseStaysFiniteAndWithinSixDecibelsAboveFullScale)
{
    const auto& preset = PlinkoraTest::factoryPresets()[(size_t) GetParam()];
    const int instrument = PlinkoraTest::valuesOf (preset)["inst"].getIntValue();

    const auto written = writeInstrumentContent (processor.sampleDownloader.sampleDirectory, instrument);
    ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();

    ProcessorRig rig (processor);

    // Chosen the way a host chooses a program; the preset brings its instrument.
    const int program = preset.menuId - 1;
    ASSERT_EQ (processor.getProgramName (program), preset.name);
    processor.setCurrentProgram (program);

    ASSERT_EQ ((int) processor.getParameterTree().getRawParameterValue ("inst")->load(), instrument);
    ASSERT_TRUE (rig.waitForInstrument (instrument));

    const auto m = PlinkoraTest::measure (rig.render ((int) ProcessorRig::sampleRate, phrase()));

    EXPECT_TRUE (m.finite);
    EXPECT_LE (m.peak, Decibels::decibelsToGain (6.0f));
    EXPECT_GT (m.peak, Decibels::decibelsToGain (-40.0f)); // it plays at all
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, FactoryPresetRender, ::testing::Range (0, 21), testName);
