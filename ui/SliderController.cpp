/*
 * Runs one parameter knob together with its modulation slots: builds them, takes source drops and
 * keeps the drawn rings and the live tick current. setParameter has to come first, as it creates
 * the attachment and the slots that the other methods walk through. Slider movements and source
 * changes noticed by the timer both go through postUpdateDisplay, which leaves the work of
 * updateDisplay to a later message. updateDisplay turns the knob value and slot amounts into
 * slider.modEnds, while timerCallback writes slider.liveProportion directly.
 */
#include "ui/SliderController.h"

#include "ui/ModulationSourceDragger.h"

#include <cmath>
#include <iostream>

using namespace juce;

SliderController::SliderController() = default;

SliderController::~SliderController()
{
    // The callback reads the slider and the slots, so the timer stops before those members are
    // destroyed.
    stopTimer();
}

void SliderController::setParameter (String name, String suffix, String paramID,
                                     AudioProcessorValueTreeState& apvts, int numSlots,
                                     ModulatorSlider::Direction, std::vector<Colour> colours)
{
    addAndMakeVisible (slider);
    slider.setName (name);
    slider.setSliderStyle (Slider::RotaryHorizontalVerticalDrag);
    slider.setTextValueSuffix (suffix);

    if (name.isNotEmpty())
    {
        addAndMakeVisible (label);
        label.setText (name, dontSendNotification);
        label.setJustificationType (Justification::centred);
    }

    attachment = std::make_unique<AudioProcessorValueTreeState::SliderAttachment> (apvts, paramID, slider);

    // A negative count becomes zero, since the size_t casts below would turn it into a huge size.
    numSlots = jmax (0, numSlots);
    cachedSources.resize ((size_t) numSlots, 0);
    modControls.resize ((size_t) numSlots);

    for (int n = 1; n <= numSlots; ++n)
    {
        // Slot numbers in the parameter IDs start at 1, the vectors at 0: for paramID "x", slot 1
        // uses "xMA1" and "xMS1" and sits in modControls[0].
        const auto amountID = paramID + "MA" + String (n);
        const auto sourceID = paramID + "MS" + String (n);
        auto& control = modControls[(size_t) n - 1];

        // Every slot of the editor removes at the right edge.
        control = std::make_unique<ModulatorControl> (apvts, amountID, sourceID, ModulatorSlider::right, colours);
        control->modSlider->slider.addListener (this);
        addAndMakeVisible (*control);
    }

    if (numSlots > 0)
    {
        slider.addListener (this);
        slider.modEnds.resize ((size_t) numSlots, { 0, 0.0f });
    }

    updateDisplay();
}

void SliderController::paint (Graphics&) {}

void SliderController::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    label.setBoundsRelative (0.0f, 0.0f, 0.5f, 0.25f);

    slider.setBoundsRelative (0.0f, 0.25f, 0.5f, 0.75f);
    slider.setVisible (true);
    // The text box takes its size in pixels, so it has to be set again at every resize.
    slider.setTextBoxStyle (Slider::TextBoxBelow, false, (int) (0.5 * w), (int) (0.25 * h));

    // The slots share the middle half of the height: with four, each gets 0.125 and the second
    // starts at 0.375. Without slots the loop never runs, so n = 0 divides nothing.
    const auto n = (float) modControls.size();
    for (size_t i = 0; i < modControls.size(); ++i)
        modControls[i]->setBoundsRelative (0.5f, 0.25f + (float) i * 0.5f / n, 0.5f, 0.5f / n);
}

ModulatorControl* SliderController::dropTarget() const
{
    return isPositiveAndBelow (dropSlot, (int) modControls.size()) ? modControls[(size_t) dropSlot].get()
                                                                   : nullptr;
}

bool SliderController::isInterestedInDragSource (const SourceDetails& details)
{
    for (size_t i = 0; i < modControls.size(); ++i)
    {
        // Source 0 marks a free slot. With every slot taken the loop runs out and the drag is
        // refused.
        if ((int) modControls[i]->modSlider->sourceValue.getValue() != 0)
            continue;

        if (details.description.toString() != ModulationSourceDragger::dragDescription)
            return false;

        dropSlot = (int) i;
        return true;
    }

    return false;
}

void SliderController::itemDragEnter (const SourceDetails& details)
{
    if (auto* target = dropTarget())
        target->itemDragEnter (details);
}

void SliderController::itemDragMove (const SourceDetails& details)
{
    if (auto* target = dropTarget())
        target->itemDragMove (details);
}

void SliderController::itemDragExit (const SourceDetails& details)
{
    if (auto* target = dropTarget())
        target->itemDragExit (details);
}

void SliderController::itemDropped (const SourceDetails& details)
{
    if (auto* target = dropTarget())
        target->itemDropped (details);
}

void SliderController::postUpdateDisplay()
{
    // The knob may be deleted before the message arrives; the SafePointer is then null and the
    // call does nothing.
    MessageManager::callAsync ([knob = SafePointer<SliderController> (this)] {
        if (knob != nullptr)
            knob->updateDisplay();
    });
}

void SliderController::sliderValueChanged (Slider*)
{
    postUpdateDisplay();
}

void SliderController::timerCallback()
{
    jassert (liveValue != nullptr);

    if (liveValue != nullptr)
    {
        const auto v = liveValue->load();

        if (! std::isnan (v))
        {
            liveValueWasNaN = false;

            const auto minimum = slider.getMinimum();
            const auto maximum = slider.getMaximum();
            const auto clamped = (double) v < minimum ? minimum : jmin (jmax (maximum, minimum), (double) v);
            const auto proportion = (float) slider.valueToProportionOfLength (clamped);

            // Written as a negated equality so that a NaN liveProportion also counts as changed.
            if (! (proportion == slider.liveProportion))
            {
                slider.liveProportion = proportion;
                slider.repaint();
            }
        }
        else if (! liveValueWasNaN)
        {
            // Once per stretch of NaN, not on every tick of it.
            liveValueWasNaN = true;
            std::cout << "NAN: " << label.getText() << std::endl;
        }
    }

    // Sources changed elsewhere (host, preset, randomiser, another menu)
    // redraw the rings within one tick.
    for (size_t i = 0; i < modControls.size() && i < cachedSources.size(); ++i)
    {
        const auto source = (int) modControls[i]->modSlider->sourceValue.getValue();

        if (source != cachedSources[i])
        {
            // Stored at once, so one change posts one update and not one per tick.
            cachedSources[i] = source;
            postUpdateDisplay();
        }
    }
}

void SliderController::updateDisplay()
{
    const auto value = slider.getValue();
    const auto minimum = slider.getMinimum();
    const auto maximum = slider.getMaximum();

    for (size_t i = 0; i < modControls.size() && i < slider.modEnds.size(); ++i)
    {
        const auto& slot = *modControls[i]->modSlider;
        const auto source = (int) slot.sourceValue.getValue();

        if (source <= 0)
        {
            // An empty slot ends at the knob's own position, which gives its ring no length.
            slider.modEnds[i] = { 0, (float) slider.valueToProportionOfLength (value) };
            continue;
        }

        const auto amount = slot.slider.getValue() / 100.0;
        const auto depth = depthSkew == 1.0 ? amount
                         : amount >= 0.0    ? std::pow (amount, 1.0 / depthSkew)
                                            : -std::pow (std::abs (amount), depthSkew);

        // A positive depth covers that share of the way up to the maximum, a negative one of the
        // way down to the minimum. With range 0 to 1, value 0.2 and depthSkew 1, +50 % ends at 0.6
        // and -50 % at 0.1.
        const auto end = depth >= 0.0 ? value + (jmax (maximum, minimum) - value) * depth
                                      : value - std::abs (depth) * (value - minimum);

        slider.modEnds[i] = { source, (float) slider.valueToProportionOfLength (end) };
    }

    slider.repaint();
}
