#include "content/XmlFence.h"

#include <cstring>

using namespace juce;

namespace XmlFence
{
bool isValidUtf8 (const char* data, size_t numBytes) noexcept
{
    const auto* bytes = reinterpret_cast<const uint8*> (data);
    size_t i = 0;

    while (i < numBytes)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The sequence's length and the range its second byte must lie in,
        // which rules out overlong forms, surrogates and values past U+10FFFF.
        size_t length = 0;
        uint8 low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)      length = 2;
        else if (lead == 0xe0)                 { length = 3; low = 0xa0; }
        else if (lead == 0xed)                 { length = 3; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef) length = 3;
        else if (lead == 0xf0)                 { length = 4; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3) length = 4;
        else if (lead == 0xf4)                 { length = 4; high = 0x8f; }
        else                                   return false;

        if (numBytes - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;

        for (size_t k = 2; k < length; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

        i += length;
    }

    return true;
}

namespace
{
    /** Where the root element's start tag begins: the first "<" that opens
        neither a declaration or processing instruction ("<?") nor a comment
        or document type ("<!"). Past the end when there is none. */
    size_t findRootStart (const char* text, size_t length) noexcept
    {
        for (size_t i = 0; i + 1 < length; ++i)
            if (text[i] == '<' && text[i + 1] != '?' && text[i + 1] != '!')
                return i;

        return length;
    }

    bool isNameStart (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }

    bool isNameChar (char c) noexcept
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
    }

    /** Why a reference ("&...") is not one the framework's parser reads
        safely, or empty. A numeric character reference ("&#65;", "&#x41;")
        must have 1 to 12 decimal or 1 to 8 hexadecimal digits, then ';', and
        name a Unicode character: the parser steps past the end of the text
        after a cut hexadecimal reference, and stores any number it reads as a
        character, which the text's later reading overruns. Any other
        reference must be a name ("&amp;") then ';': the parser takes what it
        does not know for the text of an element and parses it again, so
        "&<a>&#x4;" hides a cut reference behind its ';'. */
    String problemWithReferences (const char* text, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            if (text[i] != '&')
                continue;

            auto p = i + 1;

            if (p < size && text[p] == '#')
            {
                const bool hex = ++p < size && (text[p] == 'x' || text[p] == 'X');
                if (hex)
                    ++p;

                int64 value = 0;
                size_t numDigits = 0;

                for (; p < size && text[p] != ';'; ++p, ++numDigits)
                {
                    const auto digit = hex ? CharacterFunctions::getHexDigitValue ((juce_wchar) (unsigned char) text[p])
                                           : (text[p] >= '0' && text[p] <= '9' ? text[p] - '0' : -1);

                    if (digit < 0 || numDigits >= (hex ? 8u : 12u))
                        return "a character reference that is cut short or names no character";

                    value = value * (hex ? 16 : 10) + digit;
                }

                if (p >= size || numDigits == 0 || value == 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                    return "a character reference that is cut short or names no character";
            }
            else
            {
                const auto nameStart = p;

                if (p < size && isNameStart (text[p]))
                    while (++p < size && isNameChar (text[p]) && p - nameStart < 64) {}

                if (p == nameStart || p >= size || text[p] != ';')
                    return "an entity reference that is cut short or is no name";
            }

            i = p;
        }

        return {};
    }

    /** True when the text declares an entity ("<!ENTITY", in any case): the
        parser expands declared entities and parses their text again. */
    bool declaresEntities (const char* text, size_t size) noexcept
    {
        static constexpr char declaration[] = "<!entity";
        constexpr size_t length = sizeof (declaration) - 1;

        for (size_t i = 0; i + length <= size; ++i)
        {
            size_t k = 0;
            while (k < length && (char) CharacterFunctions::toLowerCase ((juce_wchar) (unsigned char) text[i + k]) == declaration[k])
                ++k;

            if (k == length)
                return true;
        }

        return false;
    }
}

String checkText (const char* data, size_t numBytes)
{
    if (data == nullptr)
        return "no text";

    const auto* end = static_cast<const char*> (std::memchr (data, 0, numBytes));
    const auto length = end != nullptr ? (size_t) (end - data) : numBytes;

    if (! isValidUtf8 (data, length))
        return "the text is not valid UTF-8";

    const auto rootStart = findRootStart (data, length);

    for (auto i = rootStart; i + 1 < length; ++i)
        if (data[i] == '<' && data[i + 1] == '?')
            return "a processing instruction inside the document";

    if (declaresEntities (data, length))
        return "an entity declaration";

    if (auto problem = problemWithReferences (data, length); problem.isNotEmpty())
        return problem;

    return {};
}

std::unique_ptr<XmlElement> parse (const String& text, String& problem)
{
    // The string's own bytes, up to its terminating zero: its characters are
    // not walked before they are known to be valid.
    const auto* raw = text.toRawUTF8();
    problem = checkText (raw, std::strlen (raw));

    if (problem.isNotEmpty())
        return nullptr;

    XmlDocument document (text);
    auto xml = document.getDocumentElement();

    if (xml == nullptr)
        problem = document.getLastParseError().isNotEmpty() ? document.getLastParseError()
                                                             : String ("not an XML document");

    return xml;
}

std::unique_ptr<XmlElement> parseBytes (const void* data, size_t numBytes, String& problem)
{
    const auto* bytes = static_cast<const char*> (data);

    if (bytes == nullptr || numBytes == 0)
    {
        problem = "not an XML document";
        return nullptr;
    }

    // UTF-16 with its mark: the framework converts it into valid UTF-8.
    if (numBytes >= 2 && (CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                           || CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
        return parse (String::createStringFromData (bytes, (int) jmin (numBytes, (size_t) std::numeric_limits<int>::max())),
                      problem);

    if (numBytes >= 3 && CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        numBytes -= 3;
    }

    problem = checkText (bytes, numBytes);

    if (problem.isNotEmpty())
        return nullptr;

    const auto* end = static_cast<const char*> (std::memchr (bytes, 0, numBytes));
    const auto length = end != nullptr ? (size_t) (end - bytes) : numBytes;
    return parse (String::fromUTF8 (bytes, (int) jmin (length, (size_t) std::numeric_limits<int>::max())), problem);
}

std::unique_ptr<XmlElement> parseFile (const File& file, String& problem)
{
    // Read as a stream to its end: a pipe or a device reports no size.
    MemoryBlock data;
    FileInputStream in (file);

    if (! in.openedOk())
    {
        problem = "the file could not be read";
        return nullptr;
    }

    in.readIntoMemoryBlock (data);

    return parseBytes (data.getData(), data.getSize(), problem);
}
}
