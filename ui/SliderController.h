#pragma once

// Temporary stand-in with the knob's public interface, replaced by the real
// knob when it is merged.

#include "ui/AnimatedSlider.h"
#include "ui/ModulatorControl.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class SliderController : public juce::Component,
                         public juce::Timer
{
public:
    void setParameter (juce::String name, juce::String suffix, juce::String paramID,
                       juce::AudioProcessorValueTreeState& apvts, int numSlots,
                       ModulatorSlider::Direction direction, std::vector<juce::Colour> colours)
    {
        addAndMakeVisible (slider);
        slider.setName (name);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextValueSuffix (suffix);
        if (name.isNotEmpty())
        {
            addAndMakeVisible (label);
            label.setText (name, juce::dontSendNotification);
            label.setJustificationType (juce::Justification::centred);
        }
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, paramID, slider);
        modControls.clear();
        for (int n = 1; n <= numSlots; ++n)
        {
            modControls.push_back (std::make_unique<ModulatorControl> (apvts, paramID + "MA" + juce::String (n),
                                                                       paramID + "MS" + juce::String (n), direction, colours));
            addAndMakeVisible (*modControls.back());
        }
    }

    void updateDisplay() { slider.repaint(); }

    void resized() override
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        label.setBounds (juce::Rectangle<float> (0, 0, 0.5f * w, 0.25f * h).toNearestInt());
        slider.setBounds (juce::Rectangle<float> (0, 0.25f * h, 0.5f * w, 0.75f * h).toNearestInt());
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, (int) (0.5f * w), (int) (0.25f * h));
        for (size_t i = 0; i < modControls.size(); ++i)
            modControls[i]->setBounds (juce::Rectangle<float> (0.5f * w, 0.25f * h + (float) i * 0.5f * h / (float) modControls.size(),
                                                               0.5f * w, 0.5f * h / (float) modControls.size()).toNearestInt());
    }

    void timerCallback() override {}

    AnimatedSlider slider;
    juce::Label label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    std::vector<std::unique_ptr<ModulatorControl>> modControls;
    std::atomic<float>* liveValue = nullptr;
    double depthSkew = 1.0;
};
