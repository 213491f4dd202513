#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace PlinkoraTest
{
/** Runs the message loop (the test's main thread is the message thread) until
    the condition holds or the time limit passes. Returns the condition. */
bool dispatchUntil (const std::function<bool()>& condition, int timeLimitMs = 10000);

/** Runs the message loop for a short while, so that posted calls get handled. */
void dispatchPending (int milliseconds = 50);

/** Runs the function on a thread of its own while the message loop keeps
    running here, as code that takes a MessageManagerLock or posts to the
    message thread needs. Returns when the function has returned. */
void runOffMessageThread (const std::function<void()>& function);
}
