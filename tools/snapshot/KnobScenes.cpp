/*
 * Draws modulation controls bound to a real processor's parameters, without the editor around
 * them. The scenes derive from Backdrop, which installs the look-and-feel and owns the processor,
 * so the tree is ready before a scene writes its values with setPlain and binds its control to
 * them.
 */
#include "SnapshotScenes.h"

#include "processor/PluginProcessor.h"
#include "ui/ModulatorControl.h"
#include "ui/SliderController.h"
#include "ui/UserInterface.h"

#include <atomic>

namespace
{
// Takes the value in the parameter's own units: setValueNotifyingHost expects 0 to 1, so
// convertTo0to1 maps it first. The id must name a parameter in the tree.
void setPlain (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
{
    auto* parameter = tree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The processor's parameter tree behind a dark backdrop, drawn by the
    shared look-and-feel, as the editor shows it. */
struct Backdrop : juce::Component
{
    Backdrop()
    {
        ui->lineThickness = 2.0f;
        ui->fontHeight = 14.0f;
        ui->installAsDefault (*this);
    }

    ~Backdrop() override
    {
        removeAllChildren();
        // The default has to let go of the shared object before ui is destroyed, since the last
        // SharedResourcePointer to go deletes it.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF1C75BC)); }

    juce::SharedResourcePointer<UserInterface> ui;
    HalcyraAudioProcessor processor;
    // Refers into processor, so it must stay declared after it.
    juce::AudioProcessorValueTreeState& tree { processor.getParameterTree() };
};

/** The drive knob with Envelope A pushing up and Touch pulling down, and the
    processor's published value somewhere between. */
struct KnobScene : Backdrop
{
    KnobScene()
    {
        setPlain (tree, "drive", -5.0f);
        setPlain (tree, "driveMS1", 1.0f);
        setPlain (tree, "driveMA1", 60.0f);
        setPlain (tree, "driveMS2", 5.0f);
        setPlain (tree, "driveMA2", -90.0f);
        live = 12.0f;

        knob.setParameter ("Drive", " dB", "drive", tree, 2, ModulatorSlider::right, ui->palette);
        knob.liveValue = &live;
        knob.depthSkew = 5.0;
        knob.updateDisplay();
        knob.startTimer (30);
        addAndMakeVisible (knob);
    }

    void resized() override { knob.setBounds (getLocalBounds()); }

    // Declared before knob, which is given its address, so that it outlives the knob on
    // destruction.
    std::atomic<float> live { 0.0f };
    SliderController knob;
};

/** One slot on its own: empty, or routed to a source with an amount. */
struct SlotScene : Backdrop
{
    SlotScene (int source, float amount)
    {
        setPlain (tree, "cutoffMS1", (float) source);
        setPlain (tree, "cutoffMA1", amount);
        // Created in the body rather than as a direct member, so the source and amount are already
        // in the tree when the control attaches.
        slot = std::make_unique<ModulatorControl> (tree, "cutoffMA1", "cutoffMS1", ModulatorSlider::right, ui->palette);
        addAndMakeVisible (*slot);
    }

    void resized() override { slot->setBounds (getLocalBounds()); }

    std::unique_ptr<ModulatorControl> slot;
};

const SnapshotSceneRegistration knobScene ({ "knob", "drive knob: two rings (Env A up, Touch down) and the live tick", 160, 200, [] {
    return std::make_unique<KnobScene>();
} });

const SnapshotSceneRegistration emptySlotScene ({ "slot-empty", "an empty modulation slot: dashed circle, no name", 80, 40, [] {
    return std::make_unique<SlotScene> (0, 0.0f);
} });

const SnapshotSceneRegistration filledSlotScene ({ "slot-filled", "a slot routed to Touch at +50 %: pie and short name", 80, 40, [] {
    return std::make_unique<SlotScene> (5, 50.0f);
} });
} // namespace
