#pragma once

#include <juce_core/juce_core.h>

/** Names read from outside that name a file or folder below a known folder:
    a manifest line, an archive entry, the sample file of an instrument
    description.

    The framework takes a name that starts with "~" for a path in a user's
    home folder rather than a child; for a long such name without a slash
    File::isAChildOf then calls itself until the stack overflows. Such a name
    never names a child, so it is refused before the framework sees it.

    Any thread; nothing is shared.
*/
namespace PathFence
{
    /** False for a name the framework would not take as relative to a
        folder's child (one that starts with "~"). */
    bool isPlainRelativePath (const juce::String& name) noexcept;
}
