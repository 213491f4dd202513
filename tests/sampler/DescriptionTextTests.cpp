#include <gtest/gtest.h>

#include "sampler/InstrumentDescription.h"
#include "sampler/SamplerLoader.h"
#include "support/OutputCapture.h"
#include "support/TestHome.h"

#include <string>

using namespace juce;

// A description's text reaches the framework's XML parser only once it is
// known to be UTF-8 without a processing instruction inside the document; the
// parser would read past the end of the one and never return on the other.
TEST (DescriptionText, TextTheParserCannotTakeIsRefusedWithADiagnostic)
{
    PlinkoraTest::ScopedTempFolder folder;
    MPEInstrument instrument;
    SamplerLoader loader (instrument);

    const std::string texts[] = {
        "<PATCH\xfa",
        "<PATCH><SETTINGS NumVoices=\"2\"/><GROUPS/>\xe2\x82</PATCH>",
        "<PATCH><?1s?>e=1",
        "<PATCH><SETTINGS NumVoices=\"2\"/><GROUPS/><?x?></PATCH>",
    };

    for (const auto& text : texts)
    {
        SCOPED_TRACE (String (text.c_str()).quoted());
        const auto file = folder.getChildFile ("Hostile.xml");
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

        PlinkoraTest::ScopedOutputCapture output;
        EXPECT_FALSE (loader.LoadFromFile (file));
        EXPECT_TRUE (output.contains ("Could not read instrument description")) << output.getLines().joinIntoString ("|");
    }
}

// The framework takes a name that starts with "~" for a home folder, and
// File::isAChildOf never returns for a long one without a slash.
TEST (DescriptionText, SampleFileNamesThatNameAHomeFolderAreRefused)
{
    PlinkoraTest::ScopedTempFolder folder;

    const auto longName = String ("~") + String::repeatedString ("a", 70);

    for (const auto& name : { longName, "a/" + String::repeatedString ("../", 20) + longName, String ("~/a.wav"), String ("~") })
        EXPECT_EQ (InstrumentDescription::resolveSampleFile (folder.getFolder(), name), File()) << name;
}
