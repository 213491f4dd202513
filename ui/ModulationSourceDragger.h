#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A source handle: a small square with a four-way arrow in its source's
    colour. Pressing it starts a "Modulator Source" drag inside the nearest
    DragAndDropContainer; a knob or slot that receives the drop reads the
    handle's "ModIndex" property to learn which source to route. */
class ModulationSourceDragger : public juce::Component
{
public:
    /** The drag description that knobs and slots accept. */
    static constexpr const char* dragDescription = "Modulator Source";
    /** The component property that carries the source index of a drag. */
    static constexpr const char* modIndexProperty = "ModIndex";

    ModulationSourceDragger();
    ~ModulationSourceDragger() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The source index this handle carries (1..8); set by the owner. */
    int modIndex = 0;
    /** The arrow's colour; the owner sets it to the source's palette colour. */
    juce::Colour colour { juce::Colours::white };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationSourceDragger)
};
