#include "sampler/AudioFileCheck.h"

#include "content/XmlFence.h"

#include <cstring>
#include <limits>

namespace AudioFileCheck
{
namespace
{
    juce::String chunkName (const char* id)
    {
        juce::String name;
        for (int i = 0; i < 4; ++i)
            name << (id[i] >= 32 && id[i] < 127 ? juce::String::charToString ((juce::juce_wchar) (unsigned char) id[i]) : "?");
        return name;
    }

    bool isId (const char* id, const char* expected) noexcept
    {
        return std::memcmp (id, expected, 4) == 0;
    }

    /** Why a text chunk cannot go to the framework's XML parser, or empty. */
    juce::String problemWithText (juce::InputStream& in, juce::uint32 length, const juce::String& name)
    {
        juce::MemoryBlock text;
        if (in.readIntoMemoryBlock (text, (ssize_t) length) != length)
            return "its " + name + " chunk is cut short";

        const auto problem = XmlFence::checkText (static_cast<const char*> (text.getData()), text.getSize());
        return problem.isEmpty() ? juce::String() : "its " + name + " chunk: " + problem;
    }

    /** Walks the chunks as the framework's reader does: while a chunk starts
        before `end` (the end its RIFF or FORM header gives), however far the
        chunk itself reaches. Every chunk but the audio data must lie inside
        the file; the audio chunk may claim more than the file holds (the
        reader sizes it by the file), and nothing after such a chunk is read. */
    juce::String walkChunks (juce::InputStream& in, juce::int64 end, bool littleEndian, const char* audioChunk, bool checkText)
    {
        const auto fileSize = in.getTotalLength();

        while (in.getPosition() < end && in.getPosition() + 8 <= fileSize)
        {
            char id[4];
            if (in.read (id, 4) != 4)
                break;

            const auto length = (juce::uint32) (littleEndian ? in.readInt() : in.readIntBigEndian());
            const auto start = in.getPosition();
            const auto chunkEnd = start + (juce::int64) length;

            if (isId (id, audioChunk))
            {
                if (chunkEnd > fileSize)
                    return {};
            }
            else if (chunkEnd > fileSize)
            {
                return "its '" + chunkName (id) + "' chunk claims " + juce::String ((juce::int64) length)
                       + " bytes, more than the file holds";
            }
            else if (checkText && (isId (id, "iXML") || isId (id, "axml")))
            {
                const auto problem = problemWithText (in, length, chunkName (id));
                if (problem.isNotEmpty())
                    return problem;
            }

            if (! in.setPosition (chunkEnd + (juce::int64) (length & 1)))
                break;
        }

        return {};
    }
}

juce::String problemBeforeReading (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return {};

    const auto fileSize = in.getTotalLength();
    char form[4], type[4];

    if (in.read (form, 4) != 4)
        return {};

    const auto formLength = (juce::int64) (juce::uint32) (isId (form, "FORM") ? in.readIntBigEndian() : in.readInt());

    if (in.read (type, 4) != 4)
        return {};

    // The reader takes chunks that start before the end its RIFF or FORM
    // header gives; an RF64 file's sizes are in its ds64 chunk, so all of
    // its chunks up to the file's end are checked.
    const auto end = formLength + 8;

    if ((isId (form, "RIFF") || isId (form, "RF64")) && isId (type, "WAVE"))
        return walkChunks (in, isId (form, "RF64") ? fileSize : end, true, "data", true);

    if (isId (form, "FORM") && (isId (type, "AIFF") || isId (type, "AIFC")))
        return walkChunks (in, end, false, "SSND", false);

    return {};
}

juce::String problemWithFormat (const juce::AudioFormatReader& reader)
{
    if (reader.numChannels < 1 || reader.numChannels > maxChannels)
        return juce::String (reader.numChannels) + " channels (1 to " + juce::String (maxChannels) + " can be played)";

    // The uncompressed readers move whole frames of these sizes only; a
    // compressed format's decoder gives its own sizes (FLAC has 12 and 20 bits).
    const auto format = reader.getFormatName();
    if (format != "WAV file" && format != "AIFF file")
        return {};

    switch (reader.bitsPerSample)
    {
        case 8: case 16: case 24: case 32: case 64:
            return {};
        default:
            return juce::String (reader.bitsPerSample) + "-bit samples (8, 16, 24, 32 or 64 can be played)";
    }
}
}
