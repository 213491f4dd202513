#pragma once

#include <juce_core/juce_core.h>

namespace PlinkoraTest
{
/** Captures everything written to standard output, by any thread, between
    construction and the call of takeLines(). */
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();

    /** Stops capturing and returns the captured text split into lines (the
        empty text after a final line break is dropped). */
    juce::StringArray takeLines();

private:
    bool capturing = true;

    JUCE_DECLARE_NON_COPYABLE (StdoutCapture)
};
}
