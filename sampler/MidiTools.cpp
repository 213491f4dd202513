#include "sampler/MidiTools.h"

#include "sampler/TextValues.h"

namespace MidiTools
{
int MIDInameToNumber (juce::String name)
{
    static const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    int index = 0;
    for (int i = 0; i < 12; ++i)
        if (name.contains (noteNames[i]))
            index = i;

    const auto octave = (juce::int64) TextValues::readLeadingInteger (name.removeCharacters (noteNames[index]));

    // A wild octave number must not overflow; no real note comes near these bounds.
    const auto number = index + 12 * octave + 24;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), number);
}
}
