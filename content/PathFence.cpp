#include "content/PathFence.h"

namespace PathFence
{
bool isPlainRelativePath (const juce::String& name) noexcept
{
    return ! name.startsWithChar ('~');
}
}
