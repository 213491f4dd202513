#include "processor/PluginProcessor.h"

using namespace juce;

void HalcyraAudioProcessor::loadPreset (const String& presetName, bool isUserPreset)
{
    loadPresetInto (parameters, presetName, isUserPreset);
}

void HalcyraAudioProcessor::savePreset (Component& parent)
{
    savePresetFrom (parameters, parent);
}

PopupMenu HalcyraAudioProcessor::createPresetMenu()
{
    const StringArray instruments { "Typewriter", "Computer Keyboard", "Midi Keyboard", "Marshal Kit", "Micron Kit",
                                    "Uppercut Kit", "Voltage Kit", "Typewriter Bells", "Typewriter Buzz" };
    const StringArray factory { "Big Room Boomer", "Bootleg Business", "For Whom The Bit Tolls", "Had Too Much",
                                "Hipster Ambience", "Interference", "Mega Sega", "No Plinkoras", "QWERTY Riser",
                                "Robo-SMR", "Wet Pluck" };

    // Item ids run on across the groups: one more than the names before.
    int id = 1;
    PopupMenu menu;
    menu.addItem (id++, "Init");

    for (const auto& [groupName, names] : { std::pair<const char*, const StringArray&> { "Instruments", instruments },
                                            { "Factory", factory } })
    {
        PopupMenu group;
        for (const auto& name : names)
            group.addItem (id++, name);

        menu.addSubMenu (groupName, group);
    }

    return menu;
}
