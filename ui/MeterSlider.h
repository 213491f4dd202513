#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

/** The gain slider, drawn by the look-and-feel as one level row per entry of
    `meters` under its thumb (its "Type" property is "Meter"). It repaints
    itself every 33 ms, whether or not the levels changed. */
class MeterSlider : public juce::Slider,
                    public juce::Timer
{
public:
    MeterSlider();
    ~MeterSlider() override;

    /** One level source per row, top to bottom, in decibels. The levels
        belong to the processor (written on the audio thread, which outlives
        the editor); the meter only loads them. */
    std::vector<const std::atomic<float>*> meters;

    void timerCallback() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterSlider)
};
