#include <gtest/gtest.h>

#include "support/KnobRig.h"
#include "support/MessageLoop.h"
#include "support/StdoutCapture.h"

#include <cmath>
#include <limits>

using namespace juce;
using PlinkoraTest::dispatchPending;
using PlinkoraTest::dispatchUntil;
using PlinkoraTest::KnobRig;
using PlinkoraTest::PerturbedHeap;

namespace
{
/** A component over the knob that counts how often the window paints part of
    that area. Paints of the whole area are left out: they come from the
    display (another test's window uncovering this one), not from the knob. */
struct PaintCounter : Component
{
    PaintCounter() { setInterceptsMouseClicks (false, false); }

    void paint (Graphics& g) override
    {
        if (! g.getClipBounds().contains (getLocalBounds()))
            ++paints;
    }

    int paints = 0;
};

int countPixels (const Image& image, Rectangle<int> area, Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) == colour)
                ++count;
    return count;
}
}

TEST (SliderController, LaysOutLabelKnobAndTwoSlotsInItsHalves)
{
    KnobRig rig;
    auto& knob = *rig.knob;

    EXPECT_EQ (knob.label.getText(), "Drive");
    EXPECT_EQ (knob.label.getBounds(), Rectangle<int> (0, 0, 80, 50));
    EXPECT_EQ (knob.slider.getBounds(), Rectangle<int> (0, 50, 80, 150));
    EXPECT_EQ (knob.slider.getTextBoxPosition(), Slider::TextBoxBelow);
    EXPECT_EQ (knob.slider.getTextBoxWidth(), 80);
    EXPECT_EQ (knob.slider.getTextBoxHeight(), 50);
    ASSERT_EQ (knob.modControls.size(), 2u);
    EXPECT_EQ (rig.slot (0).getBounds(), Rectangle<int> (80, 50, 80, 50));
    EXPECT_EQ (rig.slot (1).getBounds(), Rectangle<int> (80, 100, 80, 50));
    EXPECT_EQ (rig.slot (0).modSlider->getBounds(), Rectangle<int> (0, 5, 40, 40));
    EXPECT_EQ (knob.slider.modEnds.size(), 2u);

    // A knob without slots listens to nothing and keeps no ring data.
    SliderController plain;
    plain.setParameter ("Attack A", "", "attackA", rig.tree, 0, ModulatorSlider::right, rig.ui->palette);
    EXPECT_TRUE (plain.modControls.empty());
    EXPECT_TRUE (plain.slider.modEnds.empty());
}

TEST (SliderController, DropsOfASourceHandleFillTheFirstFreeSlot)
{
    struct Case
    {
        const char* name;
        int source1, source2;
        bool ontoFirstSlot;
        int expected1, expected2;
    };

    const Case cases[] = {
        { "both free: slot 1", 0, 0, false, 5, 0 },
        { "slot 1 taken, slot 2 free: slot 2", 3, 0, false, 3, 5 },
        { "slot 1 free, slot 2 taken: slot 1", 0, 3, false, 5, 3 },
        { "both taken: refused", 2, 3, false, 2, 3 },
        { "dropped on a filled slot: replaced", 3, 0, true, 5, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KnobRig rig;
        rig.setFromHost ("driveMS1", (float) c.source1);
        rig.setFromHost ("driveMS2", (float) c.source2);
        dispatchPending (30);

        if (c.ontoFirstSlot)
            rig.dragHandleTo (5, rig.slot (0), rig.slotKnobCentre (0));
        else
            rig.dragHandleTo (5, rig.knob->slider, rig.knob->slider.getLocalBounds().getCentre());

        EXPECT_EQ ((int) rig.valueOf ("driveMS1"), c.expected1);
        EXPECT_EQ ((int) rig.valueOf ("driveMS2"), c.expected2);

        // The slot that got Touch shows its pie in Touch's colour.
        for (int i = 0; i < 2; ++i)
        {
            auto& slotKnob = *rig.slot (i).modSlider;
            const auto isTouch = (i == 0 ? c.expected1 : c.expected2) == 5;
            EXPECT_EQ (slotKnob.slider.findColour (Slider::thumbColourId) == Colour (0xFF9BF6FF), isTouch);

            const auto image = rig.window.snapshot();
            const auto area = slotKnob.getScreenBounds() - rig.window.getScreenPosition();
            EXPECT_EQ (countPixels (image, area, Colour (0xFF9BF6FF)) > 0, isTouch) << "slot " << i + 1;
            EXPECT_FALSE (slotKnob.highlighted);
        }
    }
}

TEST (SliderController, ForwardedDragCallsWithoutAChosenSlotChangeNothing)
{
    PerturbedHeap heap;
    KnobRig rig;

    rig.handle.getProperties().set (ModulationSourceDragger::modIndexProperty, 5);
    const DragAndDropTarget::SourceDetails details (ModulationSourceDragger::dragDescription, &rig.handle, {});

    // A fresh knob, asked nothing yet, and a knob rebuilt without slots after
    // it had chosen one.
    auto fresh = std::make_unique<SliderController>();
    fresh->setParameter ("Drive", "", "drive", rig.tree, 2, ModulatorSlider::right, rig.ui->palette);

    auto rebuilt = std::make_unique<SliderController>();
    rebuilt->setParameter ("Drive", "", "drive", rig.tree, 2, ModulatorSlider::right, rig.ui->palette);
    ASSERT_TRUE (rebuilt->isInterestedInDragSource (details));
    rebuilt->setParameter ("Drive", "", "drive", rig.tree, 0, ModulatorSlider::right, rig.ui->palette);

    for (auto* knob : { fresh.get(), rebuilt.get() })
    {
        knob->itemDragEnter (details);
        knob->itemDragMove (details);
        knob->itemDragExit (details);
        knob->itemDropped (details);
    }

    EXPECT_EQ (fresh->dropSlot, -1);
    EXPECT_EQ (rig.valueOf ("driveMS1"), 0.0f);
    EXPECT_EQ (rig.valueOf ("driveMS2"), 0.0f);
    for (auto& control : fresh->modControls)
        EXPECT_FALSE (control->modSlider->highlighted);
}

TEST (SliderController, DepthSkewShapesTheRingEnds)
{
    // The drive knob runs linearly from -35 to 35, so with the knob at 0 a
    // depth d ends the ring at proportion 0.5 + d / 2 (d < 0: 0.5 - |d| / 2).
    struct Case
    {
        double skew;
        float amount, knobValue;
        double expectedDepth;
    };

    const Case cases[] = {
        { 0.5, 50.0f, 0.0f, 0.25 },
        { 0.5, -50.0f, 0.0f, -0.70710678 },
        { 5.0, 50.0f, 0.0f, 0.87055056 },
        { 5.0, -50.0f, 0.0f, -0.03125 },
        { 1.0, 100.0f, 20.0f, 1.0 },
        { 1.0, -100.0f, 20.0f, -1.0 },
        { 1.0, 100.0f, -30.0f, 1.0 },
        { 1.0, -100.0f, -30.0f, -1.0 },
    };

    KnobRig rig;
    rig.setFromHost ("driveMS1", 3.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("skew " + String (c.skew) + ", amount " + String (c.amount) + ", knob " + String (c.knobValue));
        rig.setFromHost ("drive", c.knobValue);
        rig.setFromHost ("driveMA1", c.amount);
        rig.knob->depthSkew = c.skew;
        rig.knob->updateDisplay();

        const auto v = (double) c.knobValue;
        const auto end = c.expectedDepth >= 0 ? v + (35.0 - v) * c.expectedDepth
                                              : v - std::abs (c.expectedDepth) * (v + 35.0);
        EXPECT_EQ (rig.knob->slider.modEnds[0].first, 3);
        EXPECT_NEAR (rig.knob->slider.modEnds[0].second, (end + 35.0) / 70.0, 1.0e-5);

        // The empty second slot carries the knob's own proportion.
        EXPECT_EQ (rig.knob->slider.modEnds[1].first, 0);
        EXPECT_NEAR (rig.knob->slider.modEnds[1].second, (v + 35.0) / 70.0, 1.0e-6);
    }
}

TEST (SliderController, KnobAndAmountChangesRecomputeTheRingsLater)
{
    KnobRig rig;
    rig.setFromHost ("driveMS1", 1.0f);
    dispatchPending (30);

    // A host change of the amount reaches the slot knob through its
    // attachment; the ring follows once the posted update has run.
    rig.setFromHost ("driveMA1", 100.0f);
    EXPECT_TRUE (dispatchUntil ([&] { return rig.knob->slider.modEnds[0].second == 1.0f; }, 500));

    rig.setFromHost ("driveMA1", -100.0f);
    EXPECT_TRUE (dispatchUntil ([&] { return rig.knob->slider.modEnds[0].second == 0.0f; }, 500));
}

TEST (SliderController, PostedUpdatesDoNothingOnceTheKnobIsGone)
{
    PerturbedHeap heap;
    KnobRig rig;
    rig.setFromHost ("driveMS1", 1.0f);
    dispatchPending (30);

    // A value change posts a recomputation; the editor closes before it runs.
    // (The heap is perturbed: reaching the destroyed knob would crash.)
    const auto before = rig.knob->slider.modEnds[0];
    rig.setFromHost ("drive", 12.0f);
    rig.setFromHost ("driveMA1", 40.0f);
    EXPECT_EQ (rig.knob->slider.modEnds[0], before);

    rig.knob.reset();
    dispatchPending (100);
}

TEST (SliderController, LiveTickFollowsThePublishedValueEvery30ms)
{
    KnobRig rig;
    std::atomic<float> display { 0.0f };
    rig.knob->liveValue = &display;
    rig.knob->startTimer (30);

    struct Case
    {
        float published;
        float expectedProportion;
    };

    const Case cases[] = {
        { 17.5f, 0.75f },
        { 35.0f, 1.0f },
        { 70.0f, 1.0f },            // above the range: at the maximum
        { -100.0f, 0.0f },          // below the range: at the minimum
        { std::numeric_limits<float>::infinity(), 1.0f },
        { -7.0f, 0.4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.published);
        display = c.published;
        EXPECT_TRUE (dispatchUntil ([&] { return std::abs (rig.knob->slider.liveProportion - c.expectedProportion) < 1.0e-6f; }, 200));
    }
}

TEST (SliderController, AnUnchangedLiveValueCausesNoRepaint)
{
    KnobRig rig;
    std::atomic<float> display { 10.0f };
    rig.knob->liveValue = &display;

    PaintCounter counter;
    rig.window.addAndMakeVisible (counter);
    counter.setBounds (rig.knob->getBounds());

    rig.knob->startTimer (30);
    ASSERT_TRUE (dispatchUntil ([&] { return rig.knob->slider.liveProportion > 0.0f; }, 500));

    // Ten ticks of the same value: nothing is painted again.
    dispatchPending (100);
    counter.paints = 0;
    dispatchPending (300);
    EXPECT_EQ (counter.paints, 0);

    display = 11.0f;
    EXPECT_TRUE (dispatchUntil ([&] { return counter.paints > 0; }, 500));
}

TEST (SliderController, ANaNLiveValueKeepsTheTickAndIsReportedOncePerStretch)
{
    KnobRig rig;
    std::atomic<float> display { 17.5f };
    rig.knob->liveValue = &display;
    rig.knob->startTimer (30);
    ASSERT_TRUE (dispatchUntil ([&] { return rig.knob->slider.liveProportion == 0.75f; }, 500));

    PlinkoraTest::StdoutCapture output;
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // Two stretches of NaN, each many ticks long, with a number between them.
    display = nan;
    dispatchPending (200);
    EXPECT_EQ (rig.knob->slider.liveProportion, 0.75f);

    display = -35.0f;
    ASSERT_TRUE (dispatchUntil ([&] { return rig.knob->slider.liveProportion == 0.0f; }, 500));

    display = nan;
    dispatchPending (200);
    EXPECT_EQ (rig.knob->slider.liveProportion, 0.0f);

    EXPECT_EQ (output.takeLines(), StringArray ({ "NAN: Drive", "NAN: Drive" }));
}

TEST (SliderController, AHostChangeOfASourceRedrawsItsRingWithinOneTick)
{
    KnobRig rig;
    std::atomic<float> display { 0.0f };
    rig.knob->liveValue = &display;
    rig.knob->startTimer (30);

    rig.setFromHost ("drive", -20.0f);
    rig.setFromHost ("driveMA2", 100.0f);
    dispatchPending (100);
    EXPECT_EQ (rig.knob->slider.modEnds[1], (std::pair<int, float> (0, (float) (15.0 / 70.0))));

    const Colour lfoB (0xFFCAFFBF);
    const auto knobArea = rig.knob->slider.getScreenBounds() - rig.window.getScreenPosition();
    EXPECT_EQ (countPixels (rig.window.snapshot(), knobArea, lfoB), 0);

    // The host (or a preset, or the randomiser) sets the second source: its
    // ring, LFO B's colour from the pointer to the maximum, is there at the
    // next tick.
    rig.setFromHost ("driveMS2", 4.0f);
    ASSERT_TRUE (dispatchUntil ([&] { return rig.knob->slider.modEnds[1].first == 4; }, 100));
    EXPECT_EQ (rig.knob->slider.modEnds[1].second, 1.0f);
    EXPECT_GT (countPixels (rig.window.snapshot(), knobArea, lfoB), 20);
}
