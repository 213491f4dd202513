#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

/** A slider that carries what the look-and-feel needs to draw a knob's
    modulation rings and its live-value tick. It draws and handles nothing of
    its own: the owning knob fills the fields and repaints it. */
class AnimatedSlider : public juce::Slider
{
public:
    AnimatedSlider() = default;
    ~AnimatedSlider() override = default;

    /** One entry per modulation slot, slot 1 first: the slot's source index
        (0 = empty, 1..8) and the proportion (0..1 of the slider's range) that
        the slot's modulation can reach from the current value. */
    std::vector<std::pair<int, float>> modEnds;

    /** The value the processor currently applies, as a proportion 0..1 of the
        slider's range. */
    float liveProportion = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimatedSlider)
};
