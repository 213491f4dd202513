#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

/** Readers for the numbers written in instrument descriptions. Malformed
    text never fails: whatever is not a number reads 0. */
namespace TextValues
{
/** The decimal integer at the start of the text, after optional blanks and
    one sign: "12.7" reads 12, "-3x" reads -3, "x3" reads 0. Values beyond
    the int range saturate instead of wrapping. */
inline int readLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative || *p == '+')
        ++p;

    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 value = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        value = juce::jmin (limit, value * 10 + (c - '0'));

    value = negative ? -value : juce::jmin (value, limit - 1);
    return (int) value;
}

/** The text read as a decimal number; no number, and NaN or infinity, read 0. */
inline double readDecimal (const juce::String& text)
{
    const auto value = text.getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}
}
