#pragma once

// Temporary stand-in for the modulation slot controls, replaced by them when
// they are merged.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ModulatorSlider : public juce::Component
{
public:
    enum Direction { left, right };
};

class ModulatorControl : public juce::Component
{
public:
    ModulatorControl (juce::AudioProcessorValueTreeState& apvts, juce::String amountID, juce::String,
                      ModulatorSlider::Direction, std::vector<juce::Colour>)
    {
        addAndMakeVisible (amount);
        amount.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        amount.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, amountID, amount);
    }

    void resized() override { amount.setBounds (getLocalBounds()); }

    juce::Slider amount;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
