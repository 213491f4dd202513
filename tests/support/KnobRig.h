#pragma once

#include "processor/PluginProcessor.h"
#include "support/KnobTestWindow.h"
#include "ui/ModulationSourceDragger.h"
#include "ui/SliderController.h"
#include "ui/UserInterface.h"

#include <malloc.h>

#include <memory>

namespace PlinkoraTest
{
/** Fills freed heap memory with a pattern while it lives, so that code which
    reaches a destroyed component reads garbage pointers and crashes instead
    of quietly reading the stale object. */
struct PerturbedHeap
{
    PerturbedHeap() { mallopt (M_PERTURB, 0xA5); }
    ~PerturbedHeap() { mallopt (M_PERTURB, 0); }
};

/** An effect knob as the editor builds it, on the real processor's parameter
    tree and with the shared look-and-feel, in a real window with a source
    handle beside it and a mouse. */
struct KnobRig
{
    /** Builds the drive knob with two slots. */
    KnobRig();
    ~KnobRig();

    /** Sets a parameter to a plain value from the host's side. */
    void setFromHost (const juce::String& id, float plainValue);
    /** A parameter's plain value. */
    float valueOf (const juce::String& id) const;

    ModulatorControl& slot (int index) { return *knob->modControls[(size_t) index]; }
    /** The slot's amount knob, where the mouse grabs it. */
    juce::Point<int> slotKnobCentre (int index);

    /** Presses the handle carrying `source`, drags it to `local` of `target`
        and releases it there. */
    void dragHandleTo (int source, juce::Component& target, juce::Point<int> local);

    juce::SharedResourcePointer<UserInterface> ui;
    HalcyraAudioProcessor processor;
    juce::AudioProcessorValueTreeState& tree;
    KnobTestWindow window;
    std::unique_ptr<SliderController> knob;
    ModulationSourceDragger handle;
    RealMouse mouse { window };
};
}
