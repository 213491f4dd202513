#include "SnapshotScenes.h"

#include "processor/PluginProcessor.h"
#include "ui/ModulatorControl.h"
#include "ui/SliderController.h"

#include <atomic>

namespace
{
std::vector<juce::Colour> sourceColours()
{
    return { juce::Colour (0xFFFFADAD), juce::Colour (0xFFFFD6A5), juce::Colour (0xFFFDFFB6),
             juce::Colour (0xFFCAFFBF), juce::Colour (0xFF9BF6FF), juce::Colour (0xFFA0C4FF),
             juce::Colour (0xFFBDB2FF), juce::Colour (0xFFFFC6FF) };
}

void setPlain (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
{
    auto* parameter = tree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The processor's parameter tree behind a dark backdrop, as the editor shows it. */
struct Backdrop : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF1C75BC)); }

    HalcyraAudioProcessor processor;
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
        setPlain (tree, "driveMA2", -40.0f);
        live = 12.0f;

        knob.setParameter ("Drive", " dB", "drive", tree, 2, ModulatorSlider::right, sourceColours());
        knob.liveValue = &live;
        knob.depthSkew = 5.0;
        knob.updateDisplay();
        knob.startTimer (30);
        addAndMakeVisible (knob);
    }

    void resized() override { knob.setBounds (getLocalBounds()); }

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
        slot = std::make_unique<ModulatorControl> (tree, "cutoffMA1", "cutoffMS1", ModulatorSlider::right, sourceColours());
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
