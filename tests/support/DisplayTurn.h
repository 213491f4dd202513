#pragma once

#include <juce_core/juce_core.h>

namespace PlinkoraTest
{
/** Holds the shared X display's turn while it exists. Tests run in parallel
    processes on one display; every test that puts a window on the desktop
    takes its turn through this one lock between processes (the host-test
    scripts take the same lock file), so that no other window steals its
    keyboard focus, lies on top of it or spoils its screenshots. Re-entrant
    within a process. */
class ScopedDisplayTurn
{
public:
    ScopedDisplayTurn();
    ~ScopedDisplayTurn();

    ScopedDisplayTurn (const ScopedDisplayTurn&) = delete;
    ScopedDisplayTurn& operator= (const ScopedDisplayTurn&) = delete;

    /** The lock's name, which the framework turns into a file in /var/tmp. */
    static constexpr const char* lockName = "PlinkoraTestDisplayFocus";

private:
    juce::InterProcessLock::ScopedLockType turn;
};
}
