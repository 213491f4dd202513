#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The small amount knob of a modulation slot, bound to the slot's amount
    parameter (-100..100) and its source parameter (0 = none, 1..8).

    It takes no mouse clicks of its own: its ModulatorControl receives every
    mouse event over the slot and hands them on. The look-and-feel draws the
    amount knob as a pie in the source's colour (component property "Type" =
    "Modulation"); this component paints the highlight and, while the slot is
    empty, a dashed circle. */
class ModulatorSlider : public juce::Component
{
public:
    /** The side of the slot the knob sits on, and the edge at which a pulled
        knob removes its source: `right` puts the knob in the left half and
        removes at the right edge, `left` the opposite. */
    enum Direction
    {
        left,
        right
    };

    ModulatorSlider (juce::AudioProcessorValueTreeState& apvts, juce::String amountID, juce::String sourceID,
                     Direction direction, std::vector<juce::Colour> colours);
    ~ModulatorSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Routes source `index` to this slot as one complete host edit; nothing
        is sent when the slot already has that source. */
    void setModIndex (int index);

    /** The amount knob. */
    juce::Slider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
    std::unique_ptr<juce::ParameterAttachment> sourceAttachment;
    juce::AudioProcessorValueTreeState& apvts;
    /** The knob's x position at the last press. */
    int pressX = 0;
    /** The source index, as a number; the slot listens to it. */
    juce::Value sourceValue;
    Direction direction;
    bool hasSource = false;
    /** A drag is over the slot, or the empty slot is being pressed. */
    bool highlighted = false;
    std::vector<juce::Colour> colours;

private:
    void sourceChanged (float newValue);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorSlider)
};

/** One modulation slot beside an effect knob: the amount knob and the source's
    short name. A source handle dropped on it routes that source here; its menu
    selects or removes the source; pulling the amount knob more than three of
    its widths sideways and releasing it at the slot's edge removes the source. */
class ModulatorControl : public juce::Component,
                         public juce::DragAndDropTarget,
                         private juce::Value::Listener,
                         private juce::Timer
{
public:
    ModulatorControl (juce::AudioProcessorValueTreeState& apvts, juce::String amountID, juce::String sourceID,
                      ModulatorSlider::Direction direction, std::vector<juce::Colour> colours);
    ~ModulatorControl() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** Shows the slot menu ("Remove Modulator", "Select Modulator") at the
        mouse, inside this slot's top-level component, unless the last press
        was dragged. */
    void makeMenu();

    /** The slot menu is open. */
    bool isMenuShowing() const noexcept { return menuShowing; }

    /** Strength 0..1 of the removal cue while the knob is pulled sideways. */
    float dragAmount = 0.0f;
    std::unique_ptr<ModulatorSlider> modSlider;
    ModulatorSlider::Direction direction;
    /** The square beside the knob holding the source's name or the removal cue. */
    juce::Rectangle<float> nameArea;
    /** The source texts shortened for the slot ("Env A", "Tch", "Vel" ...). */
    juce::StringArray shortNames;
    /** The source parameter's texts, listed in the menu. */
    juce::StringArray sourceNames;
    /** The mouse has moved since the last press; it suppresses the menu. */
    bool dragged = false;

private:
    void valueChanged (juce::Value&) override;
    void timerCallback() override;
    void showMenuAt (juce::Point<int> screenPosition);

    /** The menu opened while the press that opened it is still held: that
        press belongs to the menu now, and its release must choose nothing. */
    bool menuOpenedByPress = false;
    bool menuShowing = false;
    /** Counts the menus shown, so that a closed menu's callback does not
        speak for the one shown after it. */
    int menuGeneration = 0;
    juce::Point<int> menuPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorControl)
};
