#include "content/PathFence.h"

namespace PathFence
{
bool isPlainRelativePath (const juce::String& name) noexcept
{
    // Every part of the path counts: the framework folds ".." steps away
    // before it looks at the first character, so "a/../../../~x" can end up
    // as "~x" once enough steps have gone.
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        if (*p == '~')
            return false;

        while (! p.isEmpty() && *p != '/' && *p != '\\')
            ++p;

        while (! p.isEmpty() && (*p == '/' || *p == '\\'))
            ++p;
    }

    return true;
}
}
