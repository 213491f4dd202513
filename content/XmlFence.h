#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way XML read from outside (host state, preset files, instrument
    descriptions) reaches the framework's parser.

    The framework's XmlDocument reads past the end of its text when that text
    is not valid UTF-8 (a lead byte cut short at the end is enough) and after
    a numeric character reference cut short, stores a reference beyond Unicode
    as a character that a later reading overruns, and never returns when a
    processing instruction ("<?...?>") stands inside an element. Text is
    therefore checked before it is parsed: it must be valid UTF-8, hold no
    processing instruction after the prolog (the XML declaration and anything
    else before the root element's start tag), no entity declaration, and only
    references that name a Unicode character or are a plain name. Such text is refused
    with a reason; none of the files or states this program writes looks like
    that.

    Any thread; nothing is shared.
*/
namespace XmlFence
{
    /** True when the bytes are well-formed UTF-8 (RFC 3629: no overlong
        forms, no surrogates, nothing above U+10FFFF, no sequence cut short). */
    bool isValidUtf8 (const char* data, size_t numBytes) noexcept;

    /** An empty string when the text may be handed to the parser, otherwise
        why not. The text ends at numBytes or at its first zero byte,
        whichever comes first, as the parser would read it. */
    juce::String checkText (const char* data, size_t numBytes);

    /** Checks and parses the text; nothing and a reason when it is refused or
        is no XML document. */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String& problem);

    /** The same for a file's bytes: UTF-16 text with its byte-order mark is
        converted first, a UTF-8 byte-order mark is skipped. */
    std::unique_ptr<juce::XmlElement> parseBytes (const void* data, size_t numBytes, juce::String& problem);

    /** The same for a whole file. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String& problem);
}
