/*
 * Keeps a shown and a posted name under one lock, and the latest mark time in an atomic outside
 * it. Taking a posted name makes it the shown one, while peekName() reads both names and the mark
 * without consuming them.
 */
#include "presets/PresetNameHandOver.h"

using namespace juce;

void PresetNameHandOver::setShownName (const String& name)
{
    const ScopedLock sl (lock);
    shownName = name;
    postedName = {};
    hasPostedName = false;
    setMarkedFrom (name);
}

void PresetNameHandOver::noteShownName (const String& name)
{
    const ScopedLock sl (lock);
    shownName = name;

    if (! hasPostedName)
        setMarkedFrom (name);
}

void PresetNameHandOver::postName (const String& name)
{
    const ScopedLock sl (lock);
    postedName = name;
    hasPostedName = true;
    setMarkedFrom (name);
}

bool PresetNameHandOver::takePostedName (String& name)
{
    const ScopedLock sl (lock);

    if (! hasPostedName)
        return false;

    // The marked flag already describes this name, since postName() set it.
    name = postedName;
    shownName = postedName;
    postedName = {};
    hasPostedName = false;
    return true;
}

void PresetNameHandOver::postMark (int64 when) noexcept
{
    auto previous = pendingMarkTime.load();

    // A failed exchange reloads previous, so with 500 stored a request for 400 ends the loop
    // unchanged.
    while (previous < when && ! pendingMarkTime.compare_exchange_weak (previous, when))
    {
    }
}

int64 PresetNameHandOver::takeMark() noexcept
{
    return pendingMarkTime.exchange (-1);
}

String PresetNameHandOver::peekName (int64 lastLoadTime, int64 quietMs) const
{
    String name;
    {
        const ScopedLock sl (lock);
        name = hasPostedName ? postedName : shownName;
    }

    const auto markTime = pendingMarkTime.load();

    // With a load at 1000 and quietMs 200, a mark at 1200 adds nothing, one at 1201 does.
    if (markTime >= 0 && markTime - lastLoadTime > quietMs && ! name.containsChar ('*'))
        name += "*";

    return name;
}
