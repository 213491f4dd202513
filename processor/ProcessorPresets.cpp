/*
 * Passes preset loading and saving on to shared functions with the processor's parameter state,
 * and builds the preset menu. One running id links the menu to the optional name list, so both
 * must be filled in the same order.
 */
#include "processor/PluginProcessor.h"

using namespace juce;

void HalcyraAudioProcessor::loadPreset (const String& presetName, bool isUserPreset)
{
    loadPresetInto (apvts, presetName, isUserPreset);
}

void HalcyraAudioProcessor::savePreset (Component& parent)
{
    savePresetFrom (apvts, parent);
}

PopupMenu HalcyraAudioProcessor::createPresetMenu (StringArray* names)
{
    const StringArray instruments { "Typewriter", "Computer Keyboard", "Midi Keyboard", "Marshal Kit", "Micron Kit",
                                    "Uppercut Kit", "Voltage Kit", "Typewriter Bells", "Typewriter Buzz" };
    const StringArray factory { "Big Room Boomer", "Bootleg Business", "For Whom The Bit Tolls", "Had Too Much",
                                "Hipster Ambience", "Interference", "Mega Sega", "No Plinkoras", "QWERTY Riser",
                                "Robo-SMR", "Wet Pluck" };

    // Item ids run on across the groups: one more than the names before.
    int id = 1;
    PopupMenu menu;
    // Both captures are by reference, so the count carries on through the submenus: Init gets 1,
    // the nine instruments 2 to 10, the factory presets 11 to 21. If names starts empty, the name
    // for an id stands at id - 1.
    auto add = [&] (PopupMenu& m, const String& name)
    {
        m.addItem (id++, name);
        if (names != nullptr)
            names->add (name);
    };

    add (menu, "Init");

    for (const auto& [groupName, groupNames] : { std::pair<const char*, const StringArray&> { "Instruments", instruments },
                                            { "Factory", factory } })
    {
        PopupMenu group;
        for (const auto& name : groupNames)
            add (group, name);

        menu.addSubMenu (groupName, group);
    }

    return menu;
}
