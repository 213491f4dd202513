#pragma once

#include <juce_core/juce_core.h>

/** Note-name helpers for instrument descriptions. */
namespace MidiTools
{
/** The MIDI note number of a note name such as "C3", "C#3" or "A#-1".

    The name part is the last of the twelve sharp names (C, C#, D, ... B)
    that occurs anywhere in the text, letter case counting; every character
    of it is then removed and what remains starts with the octave number.
    C-2 is 0, C2 is 48 and middle C (60) is C3. Flats and lower-case letters
    are not recognised, and the result is not clamped to 0..127. */
int MIDInameToNumber (juce::String name);
}
