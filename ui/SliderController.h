#pragma once

#include "ui/AnimatedSlider.h"
#include "ui/ModulatorControl.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

/** The knob for one continuous parameter: a rotary AnimatedSlider with its name
    above it and, for the effect parameters, modulation slots beside it.

    A "Modulator Source" drag dropped on the knob goes to its first free slot.
    The knob keeps, per slot, the proportion of its range the slot's modulation
    reaches (`modEnds`, drawn as rings by the look-and-feel), and every 30 ms
    moves a live tick to the value the processor publishes behind `liveValue`. */
class SliderController : public juce::Component,
                         public juce::DragAndDropTarget,
                         public juce::Slider::Listener,
                         public juce::Timer
{
public:
    SliderController();
    ~SliderController() override;

    /** Attaches the knob to `paramID` and builds `numSlots` slots on the
        parameters paramID + "MA"/"MS" + slot number. Every slot is built with
        ModulatorSlider::right whatever `direction` says. `colours` is the
        source palette. */
    void setParameter (juce::String name, juce::String suffix, juce::String paramID,
                       juce::AudioProcessorValueTreeState& apvts, int numSlots,
                       ModulatorSlider::Direction direction, std::vector<juce::Colour> colours);

    /** Recomputes the ring ends from the knob value, the slot amounts and
        `depthSkew`, and repaints the knob. */
    void updateDisplay();

    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void sliderValueChanged (juce::Slider*) override;

    void timerCallback() override;

    /** The slot that receives the drag currently over the knob; -1 when none. */
    int dropSlot = -1;
    AnimatedSlider slider;
    juce::Label label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    /** One per slot, slot 1 first. */
    std::vector<std::unique_ptr<ModulatorControl>> modControls;
    /** Each slot's source index at the last tick. */
    std::vector<int> cachedSources;
    /** The processor's published value that the live tick follows, in the
        parameter's units; the owner sets it before starting the 30 ms timer. */
    std::atomic<float>* liveValue = nullptr;
    /** Shapes the drawn depth as the processor shapes its amounts: 0.5 for
        cutoff, 5.0 for drive, 1 otherwise. */
    double depthSkew = 1.0;

private:
    /** The slot that a forwarded drag call acts on, or null. */
    ModulatorControl* dropTarget() const;
    /** Runs updateDisplay later on the message thread, unless this knob is gone by then. */
    void postUpdateDisplay();

    /** The live value was NaN at the last tick: its line is written once per stretch. */
    bool liveValueWasNaN = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderController)
};
