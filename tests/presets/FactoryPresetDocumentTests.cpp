/*
 * Holds the embedded factory presets to the exact text the plug-in would write itself. For each
 * preset in the shared table, the embedded document is compared with one written from the
 * parameter tree using that preset's values, then parsed to check its structure, order and line
 * endings. The second test pins down how float values turn into text, which that exact comparison
 * depends on.
 */
#include <gtest/gtest.h>

#include <BinaryData.h>

#include "processor/PluginProcessor.h"
#include "support/FactoryPresetTable.h"

using namespace juce;

namespace
{
    // Adds the extension and converts the name as the embedding does, so "Robo-SMR" is looked up
    // as "RoboSMR_PlinkoraPreset". An unknown preset gives an empty string, which then fails the
    // comparison with the written document.
    String embeddedDocument (const String& presetName)
    {
        const auto resourceName = (presetName + ".PlinkoraPreset").replaceCharacters (". ", "__").removeCharacters ("-");
        int size = 0;
        const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);
        return data != nullptr ? String::fromUTF8 (data, size) : String();
    }

    // Reads the value as the saved state spells it, not as the parameter's own display text. An id
    // with no element gives an empty string.
    String valueText (AudioProcessorValueTreeState& tree, const String& id)
    {
        const auto xml = tree.copyState().createXml();
        auto* param = xml->getChildByAttribute ("id", id);
        return param != nullptr ? param->getStringAttribute ("value") : String();
    }
}

TEST (FactoryPresetDocuments, EachEqualsTheDocumentTheParameterTreeWritesWithItsValues)
{
    HalcyraAudioProcessor processor;
    auto& tree = processor.getParameterTree();

    ASSERT_EQ (PlinkoraTest::factoryPresets().size(), 21u);

    for (const auto& preset : PlinkoraTest::factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        const auto values = PlinkoraTest::valuesOf (preset);
        ASSERT_EQ (values.size(), 58);

        const auto document = embeddedDocument (preset.name);
        EXPECT_EQ (document, PlinkoraTest::writeDocumentFromTree (tree, values));

        // The texts are exactly the listed ones, in ascending code-point order of id.
        const auto xml = parseXML (document);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Plinkora");
        EXPECT_EQ (xml->getNumAttributes(), 0);
        EXPECT_EQ (xml->getNumChildElements(), 58);

        // Starts empty, so the first id passes as long as it is not empty itself. The strict
        // comparison below also rejects an id that occurs twice.
        String previous;
        for (auto* param : xml->getChildIterator())
        {
            const auto id = param->getStringAttribute ("id");
            EXPECT_EQ (param->getTagName(), "PARAM");
            EXPECT_LT (previous.compare (id), 0) << id;
            EXPECT_EQ (param->getStringAttribute ("value"), values[id]) << id;
            EXPECT_NE (tree.getParameter (id), nullptr) << id;
            previous = id;
        }

        EXPECT_TRUE (document.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Plinkora>\r\n"));
        EXPECT_TRUE (document.endsWith ("\r\n</Plinkora>\r\n"));
        // Once each CR LF pair is taken out, a CR or LF that is left must have stood alone.
        EXPECT_FALSE (document.replace ("\r\n", "").containsAnyOf ("\r\n"));
    }
}

TEST (FactoryPresetDocuments, SinglePrecisionValuesAreWrittenWidenedToDouble)
{
    HalcyraAudioProcessor processor;
    auto& tree = processor.getParameterTree();

    auto* release = tree.getParameter ("relB");
    // setValueNotifyingHost takes a normalised value from 0 to 1, so the plain value is converted
    // first.
    release->setValueNotifyingHost (release->convertTo0to1 (0.001f));
    EXPECT_EQ (valueText (tree, "relB"), "0.001000000047497451");

    struct Case { float value; const char* text; };
    // Each float is widened to double before it is printed, so the digits show the float's
    // rounding error: 8.1000004f gives 8.100000381469727. Whole numbers keep a ".0". The first
    // case is the nearest float below 0.001f.
    const Case cases[] = {
        { std::nextafter (0.001f, 0.0f), "0.0009999999310821295" },
        { 22000.0f, "22000.0" },
        { -100.0f, "-100.0" },
        { 8.1000004f, "8.100000381469727" },
        { 1.4901161e-6f, "1.490116119384766e-6" },
        { 5.2154064e-7f, "5.21540641784668e-7" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (var ((double) c.value).toString(), c.text);
}
