/*
 * Builds zip archives in memory from path and text pairs. The two archive makers queue entries on
 * a builder, and nothing is compressed until the builder is written out, so whatever the builder
 * refers to must last until then.
 */
#include "support/ZipFixture.h"

#include "support/TestHome.h"

namespace PlinkoraTest
{
namespace
{
    void addEntries (juce::ZipFile::Builder& builder, const std::vector<ZipEntryText>& entries)
    {
        // The builder owns each stream and reads it later; `true` gives the stream its own copy of
        // the text's bytes.
        for (const auto& [path, text] : entries)
            builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true),
                              6, path, juce::Time::getCurrentTime());
    }

    juce::MemoryBlock write (juce::ZipFile::Builder& builder)
    {
        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }
}

juce::MemoryBlock makeZip (const std::vector<ZipEntryText>& entries)
{
    juce::ZipFile::Builder builder;
    addEntries (builder, entries);
    return write (builder);
}

juce::MemoryBlock makeZipWithLink (const std::vector<ZipEntryText>& entries,
                                   const juce::String& linkPath, const juce::File& linkTarget)
{
    // Has to outlive write() below, which reads the link from disk.
    ScopedTempFolder folder ("plinkora-link");
    const auto link = folder.getChildFile ("link");
    linkTarget.createSymbolicLink (link, true);

    juce::ZipFile::Builder builder;
    addEntries (builder, entries);
    builder.addFile (link, 0, linkPath);
    return write (builder);
}

juce::String manifestFor (const std::vector<ZipEntryText>& entries)
{
    juce::StringArray lines;
    // Folder entries end in '/' and are skipped; a manifest entry already in the list would be
    // listed too.
    for (const auto& entry : entries)
        if (! entry.first.endsWithChar ('/'))
            lines.add (entry.first);

    return lines.joinIntoString ("\n");
}

const std::vector<ZipEntryText>& smallContentEntries()
{
    static const std::vector<ZipEntryText> entries {
        { "MANIFEST.txt", "Typewriter.xml\nTypewriter/key.wav\n" },
        { "Typewriter.xml", "<PATCH/>" },
        { "Typewriter/", "" },
        { "Typewriter/key.wav", "RIFF" },
    };
    return entries;
}
}
