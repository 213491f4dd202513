/*
 * Keeps the JUCE message loop turning in short slices while a test waits, so that callbacks still
 * run on the message thread.
 */
#include "support/MessageLoop.h"

#include <atomic>
#include <thread>

namespace PlinkoraTest
{
bool dispatchUntil (const std::function<bool()>& condition, int timeLimitMs)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeLimitMs;

    // The condition is tested before the clock, so one that already holds returns true without
    // dispatching anything.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        mm->runDispatchLoopUntil (5);
    }

    return true;
}

void dispatchPending (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void runOffMessageThread (const std::function<void()>& function)
{
    std::atomic<bool> done { false };
    std::thread worker ([&] { function(); done = true; });

    auto* mm = juce::MessageManager::getInstance();
    while (! done)
        mm->runDispatchLoopUntil (5);

    worker.join();
    // Handles messages the function posted just before it returned, which the loop above may have
    // left in the queue.
    dispatchPending (20);
}
}
