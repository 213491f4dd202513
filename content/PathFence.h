#pragma once

#include <juce_core/juce_core.h>

/** Names read from outside that name a file or folder below a known folder:
    a manifest line, an archive entry, the sample file of an instrument
    description.

    The framework takes a name that starts with "~" for a path in a user's
    home folder rather than a child; for a long such name without a slash
    File::isAChildOf then calls itself until the stack overflows. It also
    folds ".." steps away before it looks, so a name any of whose parts
    starts with "~" may end up as one. Such a name never names a child here,
    so it is refused before the framework sees it.

    Any thread; nothing is shared.
*/
namespace PathFence
{
    /** False for a name that has a part starting with "~" (separated by
        "/" or "\\"), which the framework may take for a home folder. */
    bool isPlainRelativePath (const juce::String& name) noexcept;
}
