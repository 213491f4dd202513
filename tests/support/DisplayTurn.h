#pragma once

#include <juce_core/juce_core.h>

namespace PlinkoraTest
{
/** Holds the X display's turn while it exists. Tests run in parallel
    processes on one display; every test that puts a window on the desktop
    takes its turn through this one lock between processes (the host-test
    scripts take the same lock file), so that no other window steals its
    keyboard focus, lies on top of it or spoils its screenshots. There is one
    lock per display ($DISPLAY), so test runs on different virtual displays
    do not wait for each other. Re-entrant within a process. */
class ScopedDisplayTurn
{
public:
    ScopedDisplayTurn();
    ~ScopedDisplayTurn();

    ScopedDisplayTurn (const ScopedDisplayTurn&) = delete;
    ScopedDisplayTurn& operator= (const ScopedDisplayTurn&) = delete;

    /** The lock's name for the display in $DISPLAY, which the framework
        turns into a file in /var/tmp: "PlinkoraTestDisplayFocus", then the
        display's name with every character other than a letter, a digit or
        a dot as "_" (":99" gives "PlinkoraTestDisplayFocus_99"). */
    static juce::String lockName();

private:
    juce::InterProcessLock::ScopedLockType turn;
};
}
