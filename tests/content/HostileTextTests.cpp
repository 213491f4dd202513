/*
 * Feeds tables of good and bad bytes to XmlFence and of path names to PathFence, and compares each
 * verdict with the one in its row. The XML cases start with the UTF-8 check alone and go on to
 * parseBytes, which must give back either a document or a reason. Two further checks send a String
 * through parse and UTF-16 data through parseBytes. The tests share no state, so a new case is a
 * new row.
 */
#include <gtest/gtest.h>

#include "content/PathFence.h"
#include "content/XmlFence.h"
#include "support/JucePrinters.h"

#include <string>

using namespace juce;

// The checks that keep text the framework's XML parser cannot take safely
// (it reads past the end of malformed UTF-8 and of a character reference cut
// short, overruns one beyond Unicode, and never returns on a processing
// instruction inside an element) away from it.
TEST (XmlFence, TakesOnlyWellFormedUtf8)
{
    // The bytes sit in a std::string because the check takes a pointer and a length; a bad
    // sequence may be the last thing in the buffer, so the length has to be exact.
    struct Case { const char* name; std::string bytes; bool valid; };
    // Some rows stand on either side of a limit: the highest code point passes, the next one does
    // not. Overlong forms spell a character in more bytes than it needs, so a decoder that took
    // them would give one character several spellings.
    const Case cases[] = {
        { "ASCII", "<a b=\"1\"/>", true },
        { "empty", "", true },
        { "two-byte letter", "<a>\xc3\xa9</a>", true },
        { "three-byte letter", "\xe2\x82\xac", true },
        { "four-byte letter", "\xf0\x9f\x8e\xb9", true },
        { "highest code point", "\xf4\x8f\xbf\xbf", true },
        { "lead byte at the end", "<a\xfa", false },
        { "two-byte form cut short", "<a\xc3", false },
        { "four-byte form cut short", "\xf0\x9f\x8e", false },
        { "lone continuation byte", "a\x80", false },
        { "five-byte lead", "\xf8\x88\x80\x80\x80", false },
        { "overlong slash", "\xc0\xaf", false },
        { "overlong three-byte", "\xe0\x80\xaf", false },
        { "surrogate", "\xed\xa0\x80", false },
        { "past U+10FFFF", "\xf4\x90\x80\x80", false },
        { "lead followed by ASCII", "\xe2\x28\xa1", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XmlFence::isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.name;
}

TEST (XmlFence, RefusesWhatTheParserCannotTakeAndParsesTheRest)
{
    struct Case { const char* name; std::string bytes; bool parses; };
    // The zero-byte row needs its explicit length 10: built from the literal alone, the string
    // would end at the zero byte and the characters behind it would never reach parseBytes.
    const Case cases[] = {
        { "declaration and document", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"1\"><b/></a>", true },
        { "byte-order mark", "\xef\xbb\xbf<a/>", true },
        { "comment before the root", "<!-- made here --><a/>", true },
        { "instruction before the root", "<?xml version=\"1.0\"?><?other x?><a/>", true },
        { "text up to a zero byte", std::string ("<a/>\0<?1s?>\xfa", 10), true },
        { "malformed UTF-8", "<a\xfa", false },
        { "malformed UTF-8 in a value", "<a b=\"\xc3\"/>", false },
        { "instruction inside an element", "<a><?1s?>e=1", false },
        { "instruction after the root", "<a/><?x?>", false },
        { "instruction inside a closed element", "<a><?x y?></a>", false },
        { "character references", "<a b=\"&#65;&#x42;&#x10FFFF;\">&#x1F3B9;</a>", true },
        { "reference beyond Unicode", "<a>&#x110000;</a>", false },
        { "reference to a surrogate", "<a>&#xD800;</a>", false },
        { "reference to zero", "<a>&#0;</a>", false },
        { "hexadecimal reference cut short", "<a>&#x41", false },
        { "reference without digits", "<a>&#;</a>", false },
        { "reference with too many digits", "<a>&#0000000000065;</a>", false },
        { "named references", "<a b=\"&amp;&quot;\">&lt;&gt;&apos;</a>", true },
        { "a cut reference behind an unknown one", "<a>&<b>&#x4;</a>", false },
        { "an ampersand alone", "<a>R&B</a>", false },
        { "an ampersand at the end", "<a>&", false },
        { "an entity declaration", "<!DOCTYPE a [<!ENTITY x \"<b/>\">]><a>&x;</a>", false },
        { "not XML", "hello", false },
        { "nothing", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        String problem;
        const auto xml = XmlFence::parseBytes (c.bytes.data(), c.bytes.size(), problem);
        // Document and message exclude each other: a refusal has to leave a reason in problem, and
        // a success has to leave it empty.
        EXPECT_EQ (xml != nullptr, c.parses) << problem;
        EXPECT_EQ (problem.isEmpty(), c.parses) << problem;
    }

    // The same through a string whose bytes were never checked.
    String problem;
    EXPECT_EQ (XmlFence::parse (String::fromUTF8 ("<a><?1s?>e=1"), problem), nullptr);
    EXPECT_EQ (problem, "a processing instruction inside the document");
}

TEST (XmlFence, ConvertsUtf16WithItsMark)
{
    const auto text = String::fromUTF8 ("<a x=\"\xc3\xa9\"/>");
    MemoryOutputStream utf16;
    // Asks for UTF-16 with its byte-order mark in front; the null line ending leaves line breaks
    // as they are.
    utf16.writeText (text, true, true, nullptr);

    String problem;
    const auto xml = XmlFence::parseBytes (utf16.getData(), utf16.getDataSize(), problem);
    ASSERT_NE (xml, nullptr) << problem;
    EXPECT_EQ (xml->getStringAttribute ("x"), String::fromUTF8 ("\xc3\xa9"));
}

TEST (PathFence, RefusesNamesTheFrameworkTakesForAHomeFolder)
{
    struct Case { String name; bool plain; };
    // A tilde matters where it opens a path component, after either kind of slash: "sub/~a.wav" is
    // refused, "a~b.wav" and "sub/a~" are not. Steps back do not count against a name here, so
    // "../a.wav" passes; whether a path stays inside its folder is a separate question.
    const Case cases[] = {
        { "Samples/a.wav", true },
        { "a~b.wav", true },
        { "sub/a~", true },
        { "../a.wav", true },
        { "", true },
        { "sub/~a.wav", false },
        { "a/../../../../../../../../../../../../~" + String::repeatedString ("x", 70), false },
        { "/../../../../~" + String::repeatedString ("x", 70), false },
        { "sub\\~a.wav", false },
        { "~", false },
        { "~/a.wav", false },
        { "~someone/a.wav", false },
        { "~" + String::repeatedString ("x", 70), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PathFence::isPlainRelativePath (c.name), c.plain) << c.name;
}
