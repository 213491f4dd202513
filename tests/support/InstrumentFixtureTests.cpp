/*
 * Checks the fixture by reading its output back with the framework's own parsers. The first test
 * writes the standard instrument into a temporary folder and compares manifest, description and
 * audio with the constants in TestInstrument. The second stays in memory and checks how the
 * builder nests elements and leaves them out.
 */
#include <gtest/gtest.h>

#include "support/InstrumentFixture.h"
#include "support/TestHome.h"

using namespace PlinkoraTest;

TEST (InstrumentFixture, WritesDescriptionAudioAndManifest)
{
    ScopedTempFolder temp;
    InstrumentFolder folder (temp.getChildFile ("Samples"));
    const auto instrument = writeTestInstrument (folder, "Typewriter.xml");

    const auto manifest = juce::StringArray::fromLines (folder.getFile ("MANIFEST.txt").loadFileAsString());
    // Order matters here: the audio file is added before the description, and the manifest does
    // not name itself.
    EXPECT_EQ (manifest, juce::StringArray ({ "tones/ramp.wav", "Typewriter.xml", "" }));
    for (auto& line : manifest)
        EXPECT_TRUE (folder.getFile (line).exists()) << line;

    auto patch = juce::parseXML (instrument.description);
    // An assertion that ends the test, because the lines below dereference the parsed element.
    ASSERT_NE (patch, nullptr);
    EXPECT_EQ (patch->getTagName(), "PATCH");
    EXPECT_EQ (patch->getChildByName ("SETTINGS")->getIntAttribute ("NumVoices"), TestInstrument::numVoices);
    auto* data = patch->getChildByName ("GROUPS")->getChildByName ("GROUP")->getChildByName ("SAMPLE")->getChildByName ("DATA");
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (data->getStringAttribute ("Filename"), "tones/ramp.wav");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (instrument.audioFile));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, TestInstrument::numFrames);
    juce::AudioBuffer<float> back (1, TestInstrument::numFrames);
    reader->read (&back, 0, TestInstrument::numFrames, 0, true, false);
    // Exact comparison works because the file holds 32-bit floats and the ramp values are exact,
    // such as 1000 / 65536 for frame 1000. The last index would expose a shortened file.
    for (int i : { 0, 1, 1000, TestInstrument::numFrames - 1 })
        EXPECT_EQ (back.getSample (0, i), TestInstrument::frame (i));
}

TEST (InstrumentFixture, BuilderDescribesBrokenInstrumentsToo)
{
    auto patch = DescriptionBuilder().settings ("NumVoices=\"2\"").group ("LoopMode=\"forward\"")
                     .sample ("Low=\"C3\"", { "Filename=\"a.wav\"", "Filename=\"b.wav\"" })
                     .sample ("Low=\"C4\"").build();
    ASSERT_NE (patch, nullptr);
    auto* group = patch->getChildByName ("GROUPS")->getChildByName ("GROUP");
    EXPECT_EQ (group->getStringAttribute ("LoopMode"), "forward");
    // Both samples belong to the one group started before them. The first has two data entries and
    // so two children.
    EXPECT_EQ (group->getNumChildElements(), 2);
    EXPECT_EQ (group->getFirstChildElement()->getNumChildElements(), 2);

    auto broken = DescriptionBuilder().withoutSettings().withoutGroups().build ("patch");
    EXPECT_EQ (broken->getTagName(), "patch");
    EXPECT_EQ (broken->getNumChildElements(), 0);
}
