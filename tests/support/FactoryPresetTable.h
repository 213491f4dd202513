#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace PlinkoraTest
{
/** One parameter value of a factory preset, as the exact text of its
    `value` attribute. */
struct PresetValue
{
    const char* id;
    const char* text;
};

/** A factory preset: its name, its menu id and the values in which it
    differs from Init. */
struct FactoryPreset
{
    const char* name;
    int menuId;
    std::vector<PresetValue> changes;
};

/** The 58 values of Init. */
const std::vector<PresetValue>& initPresetValues();

/** The 21 factory presets in menu order (Init first). */
const std::vector<FactoryPreset>& factoryPresets();

/** All 58 value texts of a factory preset, keyed by parameter id. */
juce::StringPairArray valuesOf (const FactoryPreset& preset);

/** The preset document that the tree writes once every parameter holds the
    given value in single precision, as a parameter holds it. */
juce::String writeDocumentFromTree (juce::AudioProcessorValueTreeState& tree, const juce::StringPairArray& values);

/** The resource names of the 21 presets in the order of the embedded table. */
juce::StringArray factoryResourceOrder();
}
