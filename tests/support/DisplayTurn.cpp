#include "DisplayTurn.h"

namespace PlinkoraTest
{
namespace
{
    // One lock object for the whole process: POSIX record locks belong to the
    // process, so two objects of the same name would release each other's turn.
    juce::InterProcessLock& displayLock()
    {
        static juce::InterProcessLock lock (ScopedDisplayTurn::lockName());
        return lock;
    }
}

juce::String ScopedDisplayTurn::lockName()
{
    juce::String name ("PlinkoraTestDisplayFocus");

    for (auto c : juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}))
        name << (juce::CharacterFunctions::isLetterOrDigit (c) || c == '.' ? c : juce::juce_wchar ('_'));

    return name;
}

ScopedDisplayTurn::ScopedDisplayTurn() : turn (displayLock()) {}

ScopedDisplayTurn::~ScopedDisplayTurn() = default;
}
