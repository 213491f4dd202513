#include "ui/PluginEditor.h"

HalcyraAudioProcessorEditor::HalcyraAudioProcessorEditor (juce::AudioProcessor& p,
                                                          juce::AudioProcessorValueTreeState& parameterTree)
    : GenericAudioProcessorEditor (p), tree (parameterTree)
{
    juce::ignoreUnused (tree);
}

HalcyraAudioProcessorEditor::~HalcyraAudioProcessorEditor() = default;
