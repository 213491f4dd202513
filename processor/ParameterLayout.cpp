/*
 * Builds the parameter tree's layout and the texts that go with it. The processor's constructor
 * passes the finished layout to the tree, then looks every parameter up by the strings in
 * ParameterIds, so the IDs put together here must match those exactly. Parameters are added in the
 * order of ParameterIds::Index, which is also the order the host sees.
 */
#include "processor/PluginProcessor.h"

using namespace juce;

namespace
{
    struct ModulationTarget
    {
        const char* id;
        const char* name;
    };

    // The skew bends the control's travel: half way gives start + (end - start) * 0.5^(1/skew).
    // For cutoff, with skew 0.3, that is about 2192, so the low end gets most of the travel.
    std::unique_ptr<AudioParameterFloat> makeFloat (const String& id, const String& name,
                                                    float start, float end, float interval, float skew,
                                                    float defaultValue,
                                                    AudioParameterFloatAttributes attributes = {})
    {
        return std::make_unique<AudioParameterFloat> (ParameterID { id, 1 }, name,
                                                      NormalisableRange<float> (start, end, interval, skew),
                                                      defaultValue, attributes);
    }

    // The default is always choice 0, so the first text of each list is also the initial setting.
    std::unique_ptr<AudioParameterChoice> makeChoice (const String& id, const String& name,
                                                      const StringArray& choices)
    {
        return std::make_unique<AudioParameterChoice> (ParameterID { id, 1 }, name, choices, 0);
    }
}

// The position is the value of `inst`, and each name is also the stem of the instrument's
// "<name>.xml", so neither order nor spelling can change freely.
StringArray HalcyraAudioProcessor::getInstrumentNameList()
{
    return { "Typewriter", "Computer Keyboard", "MIDI Keyboard", "Marshal Kit", "Micron Kit",
             "Uppercut Kit", "Voltage Kit", "Typewriter Bells", "Typewriter Buzz" };
}

String HalcyraAudioProcessor::timeToText (float seconds, int /*maximumLength*/)
{
    const auto v = (double) seconds;

    // 0.999 still reads "999ms"; exactly 1.0 takes the branch below.
    if (v < 1.0)
        return String (v * 1000.0, 0) + "ms";

    return String (v, 2) + "s";
}

AudioProcessorValueTreeState::ParameterLayout HalcyraAudioProcessor::createParameterLayout()
{
    AudioProcessorValueTreeState::ParameterLayout layout;

    const StringArray sources (ModulationSources::names.data(), (int) ModulationSources::names.size());
    const StringArray shapes { "Sine", "Triangle", "Square", "Saw" };
    // Runs from the shortest to the longest duration, counting a bar as four quarters: a dotted
    // 1/16 (3/32) falls between a triplet 1/8 (1/12) and a plain 1/8.
    const StringArray syncValues { "1/32 T", "1/32", "1/16 T", "1/32 D", "1/16", "1/8 T", "1/16 D",
                                   "1/8", "1/4 T", "1/8 D", "1/4", "1/2 T", "1/4 D", "1/2", "1/2 D",
                                   "1 Bar", "2 Bars", "4 Bars", "8 Bars", "16 Bars", "32 Bars" };

    // Reads a member while the tree is being constructed, so instrumentNames must stay declared
    // before apvts in the class.
    layout.add (makeChoice ("inst", "Instrument", instrumentNames));

    struct TargetRange { ModulationTarget target; float start, end, interval, skew, defaultValue; };

    // Row order is host order. Cutoff, sample rate and bits start at the top of their ranges, the
    // other targets at 0.
    const TargetRange targets[] = {
        { { "cutoff", "Cutoff" },      10.0f,  22000.0f, 1.0f, 0.3f, 22000.0f },
        { { "res",    "Resonance" },    0.0f,    100.0f, 1.0f, 1.0f,     0.0f },
        { { "drive",  "Drive" },      -35.0f,     35.0f, 0.1f, 1.0f,     0.0f },
        { { "offset", "Offset" },       0.0f,    100.0f, 0.1f, 1.0f,     0.0f },
        { { "sRate",  "Sample Rate" }, 20.0f,  48000.0f, 1.0f, 0.3f, 48000.0f },
        { { "bits",   "Bits" },         1.0f,     32.0f, 0.1f, 0.9f,    32.0f },
        { { "size",   "Size" },         0.0f,    100.0f, 1.0f, 1.0f,     0.0f },
        { { "mix",    "Mix" },          0.0f,    100.0f, 1.0f, 1.0f,     0.0f },
    };

    for (const auto& t : targets)
    {
        const String id (t.target.id), name (t.target.name);
        layout.add (makeFloat (id, name, t.start, t.end, t.interval, t.skew, t.defaultValue));

        // Appends amount then source for each slot, giving for example cutoffMA1, cutoffMS1,
        // cutoffMA2, cutoffMS2. Amounts start at 0 and sources at "Off".
        for (int slot = 1; slot <= 2; ++slot)
        {
            layout.add (makeFloat (id + "MA" + String (slot), name + " Mod " + String (slot),
                                   -100.0f, 100.0f, 0.1f, 1.0f, 0.0f));
            layout.add (makeChoice (id + "MS" + String (slot), name + " Mod Type " + String (slot), sources));
        }
    }

    // Given to attack, decay and release only, since sustain is a level and not a time.
    const auto timeAttributes = AudioParameterFloatAttributes().withStringFromValueFunction (&HalcyraAudioProcessor::timeToText);

    for (const String modulator : { "A", "B" })
    {
        layout.add (makeFloat ("attack" + modulator, "Attack " + modulator, 0.0f, 10.0f, 0.001f, 0.5f, 0.0f, timeAttributes));
        layout.add (makeFloat ("decay" + modulator, "Decay " + modulator, 0.0f, 10.0f, 0.001f, 0.5f, 0.0f, timeAttributes));
        layout.add (makeFloat ("sust" + modulator, "Sustain " + modulator, 0.0f, 100.0f, 1.0f, 1.0f, 100.0f));
        // The default is one interval step above zero, unlike attack and decay, which start at 0.
        layout.add (makeFloat ("rel" + modulator, "Release " + modulator, 0.0f, 10.0f, 0.001f, 0.5f, 0.001f, timeAttributes));
    }

    // Written out instead of looped per modulator, because Index places the A and B versions of
    // each LFO parameter side by side.
    layout.add (makeFloat ("rateA", "Rate A", 0.01f, 20.0f, 0.01f, 1.0f, 1.0f));
    layout.add (makeFloat ("rateB", "Rate B", 0.01f, 20.0f, 0.01f, 1.0f, 1.0f));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "syncA", 1 }, "Sync A", true));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "syncB", 1 }, "Sync B", true));
    layout.add (makeChoice ("rateSyncA", "Rate Sync A", syncValues));
    layout.add (makeChoice ("rateSyncB", "Rate Sync B", syncValues));
    layout.add (makeChoice ("shapeA", "LFO Shape A", shapes));
    layout.add (makeChoice ("shapeB", "LFO Shape B", shapes));

    // A skew above 1 favours the top of the range: half travel is about -11.7, not the linear
    // middle of -37.
    layout.add (makeFloat ("gain", "Gain", -80.0f, 6.0f, 0.1f, 3.0f, 0.0f));

    return layout;
}
