#pragma once

// Temporary stand-in with the gain meter's public interface, replaced by the
// real meter when it is merged.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

class MeterSlider : public juce::Slider,
                    public juce::Timer
{
public:
    MeterSlider()
    {
        getProperties().set ("Type", "Meter");
        startTimer (33);
    }

    void timerCallback() override { repaint(); }

    std::vector<std::atomic<float>*> meters;
};
