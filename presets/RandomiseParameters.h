#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** Gives the sound a random setting: one random number per listed parameter,
    shaped through a range of its own and set as one host gesture.

    The list holds 56 of the 58 parameters; the instrument choice `inst` and
    the output `gain` are never listed, so randomising never changes them.
*/
class RandomiseParameters
{
public:
    /** One listed parameter and the range that shapes its random number into
        the normalised value that is set. */
    struct ParamSettings
    {
        juce::String paramID;
        juce::NormalisableRange<float> range;
    };

    explicit RandomiseParameters (juce::AudioProcessorValueTreeState& parameterTree);

    /** Randomises every listed parameter once, in list order, with a freshly
        seeded generator. Writes one line per parameter to standard output.
        Call on the message thread. */
    void randomise();

    /** The 56-entry list in randomising order, as the processor hands it over. */
    static std::vector<ParamSettings> createProcessorList();

    /** The parameters to randomise, in randomising order. */
    std::vector<ParamSettings> params;

private:
    juce::AudioProcessorValueTreeState& apvts;

    JUCE_DECLARE_NON_COPYABLE (RandomiseParameters)
};
