#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's editor window. Until the designed editor is in place it shows
    the framework's generic parameter view of the parameter tree. */
class HalcyraAudioProcessorEditor : public juce::GenericAudioProcessorEditor
{
public:
    HalcyraAudioProcessorEditor (juce::AudioProcessor& processor,
                                 juce::AudioProcessorValueTreeState& parameterTree);
    ~HalcyraAudioProcessorEditor() override;

private:
    juce::AudioProcessorValueTreeState& tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraAudioProcessorEditor)
};
