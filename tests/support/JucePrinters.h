/*
 * Gives GoogleTest readable output for String and StringArray; the overloads sit in namespace juce
 * so that argument-dependent lookup finds them.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace juce
{
/** Readable failure messages for framework strings in test expectations. */
inline void PrintTo (const String& s, std::ostream* os)
{
    *os << '"' << s.replace ("\n", "\\n").replace ("\r", "\\r") << '"';
}

inline void PrintTo (const StringArray& lines, std::ostream* os)
{
    *os << '{';
    for (int i = 0; i < lines.size(); ++i)
    {
        *os << (i > 0 ? ", " : " ");
        /* Uses the overload above, so line breaks inside an entry appear escaped. */
        PrintTo (lines[i], os);
    }
    *os << " }";
}
}
