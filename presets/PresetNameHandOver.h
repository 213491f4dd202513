#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** Carries the preset name and its modified mark from other threads to the
    message thread, which alone sets the shown name.

    A name posted from a host thread waits under a short lock until the
    message thread takes it. A modified mark asked for by a parameter change
    on any thread, the audio thread included, is one atomic time stamp: no
    lock and no allocation. Readers on other threads see the newest name,
    with any pending mark, through peekName().
*/
class PresetNameHandOver
{
public:
    /** Message thread: the name that is now shown. A name posted earlier and
        not yet taken is dropped, since this one is newer. */
    void setShownName (const juce::String& name);

    /** Message thread: the shown name changed from outside (a direct write);
        a pending name still wins. */
    void noteShownName (const juce::String& name);

    /** Any thread but the audio thread: a new name for the message thread. */
    void postName (const juce::String& name);

    /** Message thread: takes the posted name, if there is one. */
    bool takePostedName (juce::String& name);

    /** Any thread, lock-free: a parameter change at time `when` (ms) asks
        for the mark. The newest request is kept. */
    void postMark (juce::int64 when) noexcept;

    /** Message thread: takes the time of the pending mark, or -1 for none. */
    juce::int64 takeMark() noexcept;

    /** Any thread, lock-free: true while the newest name carries a "*". */
    bool isMarked() const noexcept { return marked.load(); }

    /** Any thread: the newest name; a pending mark is added when it would
        still be applied, that is when it came later than `quietMs` after
        `lastLoadTime`. */
    juce::String peekName (juce::int64 lastLoadTime, juce::int64 quietMs) const;

private:
    void setMarkedFrom (const juce::String& name) noexcept { marked = name.containsChar ('*'); }

    juce::CriticalSection lock;
    juce::String shownName, postedName;
    bool hasPostedName = false;

    std::atomic<bool> marked { false };
    std::atomic<juce::int64> pendingMarkTime { -1 };
};
