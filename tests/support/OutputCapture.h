#pragma once

#include <juce_core/juce_core.h>

#include <iostream>
#include <sstream>

namespace PlinkoraTest
{
/** Collects what the code under test writes to std::cout while the object
    lives, so that a test can check its diagnostic lines. */
class ScopedOutputCapture
{
public:
    ScopedOutputCapture() : previous (std::cout.rdbuf (captured.rdbuf())) {}
    ~ScopedOutputCapture() { std::cout.rdbuf (previous); }

    /** The lines written so far, without their line breaks. */
    juce::StringArray getLines() const
    {
        juce::StringArray lines;
        lines.addLines (juce::String (captured.str()));
        lines.removeEmptyStrings();
        return lines;
    }

    /** True when some line written so far contains the text. */
    bool contains (const juce::String& text) const
    {
        for (auto& line : getLines())
            if (line.contains (text))
                return true;
        return false;
    }

private:
    std::ostringstream captured;
    std::streambuf* previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedOutputCapture)
};
}
