/*
 * Checks what loading a preset does to the parameters, the name and the load time, for factory
 * presets and for user files. The second argument of loadPreset picks the source: false looks
 * among the embedded presets, true searches the product folder. Each test writes its files first,
 * loads by bare name, then reads the cutoff or the whole current document to see which file won or
 * that nothing changed. The name follows the request even when no document is loaded.
 */
#include "support/PresetFixture.h"

#include "support/FactoryPresetTable.h"
#include "support/StdoutCapture.h"

using namespace juce;
using PlinkoraTest::PresetFixture;

namespace
{
    // The tests tell files apart by cutoff alone, so each file gets its own number here.
    StringPairArray cutoffOf (const char* text)
    {
        StringPairArray values;
        values.set ("cutoff", text);
        return values;
    }
}

using PresetLoad = PresetFixture;

TEST_F (PresetLoad, EachFactoryPresetSetsEveryParameterToItsDocument)
{
    for (const auto& preset : PlinkoraTest::factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        processor->loadPreset (preset.name, false);
        EXPECT_EQ (name(), preset.name);

        const auto values = PlinkoraTest::valuesOf (preset);
        for (const auto& id : values.getAllKeys())
        {
            const auto expected = (float) values[id].getDoubleValue();
            // The tolerance is relative for large values and absolute below 1: a value of 22000
            // may be off by 0.22, one of 0.001 by 0.00001.
            EXPECT_NEAR (tree().getRawParameterValue (id)->load(), expected, 1.0e-5f * jmax (1.0f, std::abs (expected))) << id;
        }
    }
}

TEST_F (PresetLoad, AnUnknownFactoryNameChangesNothingButTheNameAndLoadTime)
{
    processor->loadPreset ("Wet Pluck", false);
    const auto before = currentDocument();

    // Near misses that must not match: a marked name, a name in the wrong case, and embedded
    // resources that are not presets.
    for (const char* unknown : { "No Such Preset", "", "Wet Pluck*", "wet pluck", "README", "Kavivanar-Regular" })
    {
        // The clock moves on before each attempt, so the equality below shows that this failed
        // load stamped its own time.
        now += 1000;
        processor->loadPreset (unknown, false);
        EXPECT_EQ (currentDocument(), before) << unknown;
        EXPECT_EQ (name(), unknown);
        EXPECT_EQ (processor->lastLoadTime.load(), now.load());
    }
}

TEST_F (PresetLoad, UserPresetsLoadByNameFromAnyFolderBelowTheProductFolder)
{
    struct Case { const char* path; const char* cutoff; };
    const Case cases[] = {
        { "User Presets/In User.PlinkoraPreset", "1001.0" },
        { "User Presets/Sub/In Sub.PlinkoraPreset", "1002.0" },
        { "In Product.PlinkoraPreset", "1003.0" },
        { "Other/Deeper/Down Deep.PlinkoraPreset", "1004.0" },
    };

    // All files exist before the first load, so each name has to be found among the others.
    for (const auto& c : cases)
        writeProductFile (c.path, documentWith (cutoffOf (c.cutoff)));

    for (const auto& c : cases)
    {
        const auto presetName = File (c.path).getFileNameWithoutExtension();
        processor->loadPreset (presetName, true);
        EXPECT_FLOAT_EQ (tree().getRawParameterValue ("cutoff")->load(), String (c.cutoff).getFloatValue()) << c.path;
        EXPECT_EQ (name(), presetName);
    }
}

TEST_F (PresetLoad, AmongFilesOfOneNameTheLastInPathOrderDecides)
{
    // Sorted by path: "Other/Same", "Same", "User Presets/Same"; the invalid one is skipped.
    writeProductFile ("Same.PlinkoraPreset", documentWith (cutoffOf ("2001.0")));
    writeProductFile ("Other/Same.PlinkoraPreset", documentWith (cutoffOf ("2002.0")));
    // Well-formed XML with the wrong root. It is last in path order, so it is refused with one
    // printed line and the file before it, with 2001.0, decides.
    writeProductFile ("User Presets/Same.PlinkoraPreset", "<Other/>");

    PlinkoraTest::StdoutCapture capture;
    processor->loadPreset ("Same", true);
    const auto cutoff = tree().getRawParameterValue ("cutoff")->load();
    const auto lines = capture.takeLines();
    EXPECT_FLOAT_EQ (cutoff, 2001.0f);
    EXPECT_EQ (lines.size(), 1) << lines.joinIntoString ("|");

    // The same path now holds a valid document, so being last it wins with 2003.0.
    writeProductFile ("User Presets/Same.PlinkoraPreset", documentWith (cutoffOf ("2003.0")));
    processor->loadPreset ("Same", true);
    EXPECT_FLOAT_EQ (tree().getRawParameterValue ("cutoff")->load(), 2003.0f);
}

TEST_F (PresetLoad, OnlyADocumentWithTheTreesRootLoads)
{
    const auto good = documentWith (cutoffOf ("3000.0"));

    struct Case { const char* label; String content; bool loads; };
    // Replacing "Plinkora>" changes the opening and the closing tag alike, so the first two cases
    // stay well-formed and differ only in the root's name. The match ignores case.
    const Case cases[] = {
        { "root in capitals", good.replace ("Plinkora>", "PLINKORA>"), true },
        { "other root", good.replace ("Plinkora>", "Other>"), false },
        { "not XML", "this is no preset", false },
        { "truncated", good.substring (0, good.length() / 2), false },
        { "empty", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Loading Init puts the parameters back, so a refused candidate cannot pass on values left
        // by the round before.
        processor->loadPreset ("Init", false);
        const auto before = currentDocument();

        const auto file = writeProductFile ("User Presets/Candidate.PlinkoraPreset", c.content);
        PlinkoraTest::StdoutCapture capture;
        processor->loadPreset ("Candidate", true);
        const auto lines = capture.takeLines();

        EXPECT_EQ (name(), "Candidate");

        if (c.loads)
        {
            EXPECT_FLOAT_EQ (tree().getRawParameterValue ("cutoff")->load(), 3000.0f);
            EXPECT_TRUE (currentDocument().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Plinkora>"))
                << "the tree keeps its own type";
            EXPECT_TRUE (lines.isEmpty());
        }
        else
        {
            EXPECT_EQ (currentDocument(), before) << "a refused document changes no parameter";
            ASSERT_EQ (lines.size(), 1);
            EXPECT_TRUE (lines[0].startsWith ("Could not load preset " + file.getFullPathName())) << lines[0];
        }
    }

    // The broken file still shows in the menu, which opens as usual.
    attachComboBox();
    // The menu goes by file name and does not read the contents. 22 is the first id after the 21
    // factory presets.
    EXPECT_TRUE (PlinkoraTest::describeMenu (*box->getRootMenu()).endsWith ("User[Candidate=22]"));
}

TEST_F (PresetLoad, AUserLoadCreatesTheUserFolder)
{
    // Makes sure that the folder seen below was created by the load and not by the set-up.
    ASSERT_FALSE (userFolder().exists());
    // No file has this name, so the folder is created even when there is nothing to load.
    processor->loadPreset ("Anything", true);
    EXPECT_TRUE (userFolder().isDirectory());
    EXPECT_EQ (userFolder().getFullPathName(),
               home.getHome().getChildFile ("Documents/Sorvane Audio/Plinkora/User Presets").getFullPathName());
}
