#pragma once

#include <juce_events/juce_events.h>

#include <optional>

/** Holds the message manager locked for the rest of the processor's teardown
    when the processor is destroyed on a thread other than the message thread.

    The processor owns components (the download overlay, the preset combo box)
    and timers, which may only go on the message thread or while it is locked;
    otherwise a posted overlay update or a timer tick could run on the message
    thread while they are being destroyed. As the processor's first member it
    is destroyed last, so the lock covers every other member.
*/
class TeardownLock
{
public:
    /** Does nothing on the message thread, or when no message manager exists. */
    void lockUnlessOnMessageThread()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (mm != nullptr && ! mm->currentThreadHasLockedMessageManager() && ! lock.has_value())
            lock.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> lock;
};
