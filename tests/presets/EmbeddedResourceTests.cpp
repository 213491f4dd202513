/*
 * Compares what the build embedded as BinaryData with one hand-written table and with the files
 * under resources/. The first test walks table and the BinaryData lists by the same index, so
 * order, names and bytes are checked together, and the second probes lookup with known and unknown
 * names. The last two go past the bytes: the drawings are parsed for size and colour, and the font
 * is loaded and used to lay out a word. No test changes shared state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

using namespace juce;

namespace
{
    // The macro has to expand to a string literal, because it is joined to "/resources" by literal
    // concatenation at compile time.
    const File resourceFolder { PLINKORA_SOURCE_DIR "/resources" };

    // The file names in table order, with the folder each one lives in below resources/
    // (empty for the font, which is fetched at set-up and not kept in the repository).
    struct Entry { const char* fileName; const char* folder; };

    // Position matters here: entry i is compared with item i of the BinaryData lists, so a
    // resource added in the middle of the embedded list needs its entry at the same place.
    const Entry table[] = {
        { "Marshal Kit.PlinkoraPreset", "presets" },      { "Micron Kit.PlinkoraPreset", "presets" },
        { "Typewriter Bells.PlinkoraPreset", "presets" }, { "Typewriter Buzz.PlinkoraPreset", "presets" },
        { "Typewriter.PlinkoraPreset", "presets" },       { "Uppercut Kit.PlinkoraPreset", "presets" },
        { "Voltage Kit.PlinkoraPreset", "presets" },      { "Init.PlinkoraPreset", "presets" },
        { "Midi Keyboard.PlinkoraPreset", "presets" },    { "Computer Keyboard.PlinkoraPreset", "presets" },
        { "Big Room Boomer.PlinkoraPreset", "presets" },  { "Bootleg Business.PlinkoraPreset", "presets" },
        { "For Whom The Bit Tolls.PlinkoraPreset", "presets" }, { "Had Too Much.PlinkoraPreset", "presets" },
        { "Hipster Ambience.PlinkoraPreset", "presets" }, { "Interference.PlinkoraPreset", "presets" },
        { "Mega Sega.PlinkoraPreset", "presets" },        { "No Plinkoras.PlinkoraPreset", "presets" },
        { "QWERTY Riser.PlinkoraPreset", "presets" },     { "Robo-SMR.PlinkoraPreset", "presets" },
        { "Wet Pluck.PlinkoraPreset", "presets" },
        { "LICENSE.md", "Ondara" }, { "README.md", "Ondara" },
        { "Kavivanar-Regular.ttf", "" },
        { "DrumKit.svg", "images" }, { "MidiKeyboard.svg", "images" }, { "Keyboard.svg", "images" },
        { "Typewriter.svg", "images" }, { "Arrow_left.svg", "images" }, { "Arrow_right.svg", "images" },
        { "piano.svg", "images" }, { "LogoFillWhite.svg", "images" }, { "Delete.svg", "images" },
        { "Info.svg", "images" }, { "LogoLicence.svg", "images" }, { "book.svg", "images" },
        { "Randomize.svg", "images" }, { "Save.svg", "images" }, { "zoom.svg", "images" },
    };

    // Spells a file name as the identifier it is embedded under. replaceCharacters swaps character
    // by character, so its two arguments must stay equally long: dot and space both become an
    // underscore, then hyphens are dropped. "Robo-SMR.PlinkoraPreset" gives
    // "RoboSMR_PlinkoraPreset".
    String resourceNameFor (const String& fileName)
    {
        return fileName.replaceCharacters (". ", "__").removeCharacters ("-");
    }

    // Copies a resource into a block of its own. An unknown name gives an empty block, not an
    // error, so callers check the size before they use the data.
    MemoryBlock block (const char* resourceName)
    {
        int size = -1;
        const auto* data = BinaryData::getNamedResource (resourceName, size);
        return data != nullptr ? MemoryBlock (data, (size_t) size) : MemoryBlock();
    }
}

TEST (EmbeddedResources, TableHoldsTheFilesInOrderUnderTheirResourceNames)
{
    // This must stop the test on a mismatch, since the loop below runs to the embedded count and
    // would read past the end of table if that were larger.
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (table));

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto& entry = table[i];
        SCOPED_TRACE (entry.fileName);

        EXPECT_STREQ (BinaryData::originalFilenames[i], entry.fileName);
        // Wrapped in a String so that the texts are compared; two bare char pointers would be
        // compared by address.
        EXPECT_EQ (String (BinaryData::namedResourceList[i]), resourceNameFor (entry.fileName));
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (BinaryData::namedResourceList[i]), entry.fileName);

        // Every name finds its own block, so the names' hashes are distinct too.
        int size = -1;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        // Fatal on purpose, because the next lines read through the pointer.
        ASSERT_NE (data, nullptr);
        // Index size is one past the counted bytes, so the terminator is present but not included
        // in the reported size.
        EXPECT_EQ (data[size], 0) << "each block is followed by a zero byte";

        // An empty folder string begins with its terminating zero, so the font skips the
        // comparison with the disk and its binary data is not measured with strlen.
        if (*entry.folder != 0)
        {
            MemoryBlock onDisk;
            ASSERT_TRUE (resourceFolder.getChildFile (entry.folder).getChildFile (entry.fileName).loadFileAsData (onDisk));
            // The comparison is byte for byte, so even a changed line ending in the file on disk
            // makes it fail until the resources are embedded again.
            EXPECT_EQ (MemoryBlock (data, (size_t) size), onDisk);
            // strlen stops at the first zero byte, so equality also shows that the text has no
            // zero inside it.
            EXPECT_EQ (std::strlen (data), (size_t) size) << "a text block reads as a string of exactly its size";
        }
    }
}

TEST (EmbeddedResources, LookupByResourceName)
{
    int size = -1;
    const auto* init = BinaryData::getNamedResource ("Init_PlinkoraPreset", size);
    ASSERT_NE (init, nullptr);
    // Both sides are char pointers, so this compares addresses: the lookup hands out the embedded
    // array itself and not a copy.
    EXPECT_EQ (init, BinaryData::Init_PlinkoraPreset);
    EXPECT_EQ (size, BinaryData::Init_PlinkoraPresetSize);
    // The XML declaration is exactly 38 characters long, so the substring ends right after its
    // closing bracket.
    EXPECT_EQ (String (init).substring (0, 38), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

    // The first name is the original file name with its dot, which is not a resource name. The
    // null needs its cast because all items of a braced list in a range-for must have one type.
    for (const char* missing : { "Init.PlinkoraPreset", "", static_cast<const char*> (nullptr), "NoSuch_svg" })
    {
        // Reset in each round so that the zero expected below can only have been written by the
        // failed lookup.
        size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (missing, size), nullptr) << (missing != nullptr ? missing : "null");
        EXPECT_EQ (size, 0);
    }

    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("RoboSMR_PlinkoraPreset"), "Robo-SMR.PlinkoraPreset");
    // The hyphen is gone but the dot is still there, so this half-converted name matches nothing.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("RoboSMR.PlinkoraPreset"), nullptr);
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("KavivanarRegular_ttf"), "Kavivanar-Regular.ttf");
}

TEST (EmbeddedResources, ImagesParseWithTheirSizesAndColours)
{
    // A null onlyColour means that the drawing's paints are not checked. Otherwise the text must
    // match the SVG attribute exactly, including upper-case hex digits.
    struct Image { const char* name; int width, height; const char* onlyColour; };
    const Image images[] = {
        { "DrumKit_svg", 896, 716, nullptr },       { "MidiKeyboard_svg", 676, 154, nullptr },
        { "Keyboard_svg", 1722, 548, nullptr },     { "Typewriter_svg", 540, 405, nullptr },
        { "Arrow_left_svg", 8, 14, "#42DFB0" },     { "Arrow_right_svg", 8, 14, "#42DFB0" },
        { "piano_svg", 576, 512, nullptr },         { "LogoFillWhite_svg", 834, 834, nullptr },
        { "Delete_svg", 17, 21, "#42DFB0" },        { "Info_svg", 21, 21, "#42DFB0" },
        { "LogoLicence_svg", 160, 160, nullptr },   { "book_svg", 640, 512, nullptr },
        { "Randomize_svg", 21, 23, "#42DFB0" },     { "Save_svg", 19, 19, "#42DFB0" },
        { "zoom_svg", 12, 12, "#B8CEE8" },
    };

    for (const auto& image : images)
    {
        SCOPED_TRACE (image.name);
        const auto data = block (image.name);
        // block() returns an empty block for a misspelt name, so this catches it before the
        // parsers see no data.
        ASSERT_GT (data.getSize(), 0u);

        auto drawable = Drawable::createFromImageData (data.getData(), data.getSize());
        ASSERT_NE (drawable, nullptr);

        // The same bytes are parsed a second time as plain XML, because the checks below need the
        // attributes as written and not the drawable built from them.
        auto xml = parseXML (data.toString());
        ASSERT_NE (xml, nullptr);
        // Compared as text, so the numbers must be whole and separated by single spaces: "0 0 8
        // 14" for Arrow_left_svg.
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 " + String (image.width) + " " + String (image.height));
        EXPECT_EQ (xml->getIntAttribute ("width"), image.width);
        EXPECT_EQ (xml->getIntAttribute ("height"), image.height);

        if (image.onlyColour != nullptr)
        {
            // Single-colour drawings: the only paint used is the icon colour.
            int painted = 0;
            // A std::function and not auto, because the lambda calls itself through the captured
            // name while it walks down the element tree.
            std::function<void (const XmlElement&)> visit = [&] (const XmlElement& element)
            {
                for (auto* attribute : { "fill", "stroke" })
                {
                    // An absent attribute or "none" paints nothing, so neither counts as a use of
                    // the colour.
                    if (element.hasAttribute (attribute) && element.getStringAttribute (attribute) != "none")
                    {
                        EXPECT_EQ (element.getStringAttribute (attribute), image.onlyColour) << element.toString();
                        ++painted;
                    }
                }

                for (auto* child : element.getChildIterator())
                    visit (*child);
            };

            visit (*xml);
            // Without the count, a drawing with no fill or stroke at all would pass, as no colour
            // would ever have been compared.
            EXPECT_GT (painted, 0);
        }
    }
}

TEST (EmbeddedResources, FontLoadsAsTypeface)
{
    // Fails early on an empty or stub font, before its bytes are handed to the typeface loader.
    ASSERT_GT (BinaryData::KavivanarRegular_ttfSize, 1000);
    auto typeface = Typeface::createSystemTypefaceFor (BinaryData::KavivanarRegular_ttf,
                                                       (size_t) BinaryData::KavivanarRegular_ttfSize);
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->getName().containsIgnoreCase ("Kavivanar")) << typeface->getName();

    // A readable name does not show that the font can draw, so a word is laid out and turned into
    // a path, which must contain some outline.
    GlyphArrangement text;
    text.addLineOfText (Font (typeface).withHeight (20.0f), "Plinkora", 0.0f, 0.0f);
    Path outline;
    text.createPath (outline);
    EXPECT_FALSE (outline.isEmpty());
}
