#include <gtest/gtest.h>

#include "support/KnobRig.h"
#include "support/MessageLoop.h"

using namespace juce;
using PlinkoraTest::dispatchPending;
using PlinkoraTest::dispatchUntil;
using PlinkoraTest::findShowingMenu;
using PlinkoraTest::HostEdits;
using PlinkoraTest::KnobRig;
using PlinkoraTest::PerturbedHeap;
using PlinkoraTest::menuItems;
using PlinkoraTest::MenuItemView;

namespace
{
StringArray texts (const Array<MenuItemView>& items)
{
    StringArray result;
    for (const auto& item : items)
        result.add (item.text);
    return result;
}

const MenuItemView* findItem (const Array<MenuItemView>& items, const String& text)
{
    for (const auto& item : items)
        if (item.text == text)
            return &item;
    return nullptr;
}

/** Opens the "Select Modulator" sub-menu of the showing slot menu and returns
    its window. */
Component* openSourceMenu()
{
    auto* menu = findShowingMenu();
    if (menu == nullptr)
        return nullptr;

    const auto items = menuItems (*menu);
    auto* select = findItem (items, "Select Modulator");
    if (select == nullptr)
        return nullptr;

    select->handler->getActions().invoke (AccessibilityActionType::press);
    dispatchPending (30);

    auto* subMenu = findShowingMenu();
    return subMenu != menu ? subMenu : nullptr;
}

/** Chooses an item of a showing menu window, as the menu does on a click. */
void choose (Component& menuWindow, const String& text)
{
    const auto items = menuItems (menuWindow);
    auto* item = findItem (items, text);
    ASSERT_NE (item, nullptr) << text;
    item->handler->getActions().invoke (AccessibilityActionType::press);
    dispatchPending (50);
}

/** What a host sees of one complete edit to plain value v. */
StringArray oneEdit (float v)
{
    return { String ("begin"), "value " + String (v), String ("end") };
}

int countDiffering (const Image& image, Rectangle<int> area, Colour background)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != background)
                ++count;
    return count;
}
}

TEST (ModulatorControl, TheSourceSetsThePieColourAndTheKnobsVisibility)
{
    struct Case
    {
        int source;
        bool shown;
        Colour colour;
    };

    const Case cases[] = {
        { 0, false, {} },
        { 1, true, Colour (0xFFFFADAD) },
        { 5, true, Colour (0xFF9BF6FF) },
        { 8, true, Colour (0xFFFFC6FF) },
        { 0, false, {} },
    };

    KnobRig rig;
    auto& slotKnob = *rig.slot (0).modSlider;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.source);
        rig.setFromHost ("driveMS1", (float) c.source);
        dispatchPending (20);

        EXPECT_EQ (slotKnob.hasSource, c.shown);
        EXPECT_EQ (slotKnob.slider.isVisible(), c.shown);
        EXPECT_EQ (slotKnob.slider.isEnabled(), c.shown);
        EXPECT_EQ ((int) slotKnob.sourceValue.getValue(), c.source);
        if (c.shown)
            EXPECT_EQ (slotKnob.slider.findColour (Slider::thumbColourId), c.colour);
    }

    // A palette shorter than the source index gives the last colour.
    ModulatorControl shortPalette (rig.tree, "driveMA2", "driveMS2", ModulatorSlider::right,
                                   { Colour (0xFF112233), Colour (0xFF445566) });
    rig.setFromHost ("driveMS2", 8.0f);
    dispatchPending (20);
    EXPECT_EQ (shortPalette.modSlider->slider.findColour (Slider::thumbColourId), Colour (0xFF445566));
}

TEST (ModulatorControl, AnEmptySlotDrawsADashedCircleAndAFilledOneItsShortName)
{
    KnobRig rig;
    const Colour background (0xFF1C75BC);
    auto& empty = rig.slot (0);
    rig.setFromHost ("driveMS2", 5.0f);
    dispatchPending (30);

    const auto image = rig.window.snapshot();
    const auto knobArea = [&] (ModulatorControl& slot) {
        return slot.modSlider->getScreenBounds() - rig.window.getScreenPosition();
    };
    const auto nameArea = [&] (ModulatorControl& slot) {
        return (slot.nameArea.toNearestInt() + slot.getScreenPosition()) - rig.window.getScreenPosition();
    };

    // Dashes of white at quarter alpha on the ring 10 % inside the knob's
    // square, none at its centre; an empty slot shows no name.
    const auto emptyKnob = knobArea (empty);
    EXPECT_GT (countDiffering (image, emptyKnob, background), 20);
    EXPECT_EQ (countDiffering (image, emptyKnob.withSizeKeepingCentre (8, 8), background), 0);
    EXPECT_EQ (countDiffering (image, nameArea (empty), background), 0);

    // White at quarter alpha at most, and broken: around the ring 10 % inside
    // the square, part of the points are ink and part are gaps.
    const auto faintest = background.overlaidWith (Colours::white.withAlpha ((uint8) 0x40));
    for (int y = emptyKnob.getY(); y < emptyKnob.getBottom(); ++y)
        for (int x = emptyKnob.getX(); x < emptyKnob.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            ASSERT_TRUE (c.getRed() <= faintest.getRed() + 1 && c.getGreen() <= faintest.getGreen() + 1
                         && c.getBlue() <= faintest.getBlue() + 1 && c.getRed() >= background.getRed())
                << x << ", " << y << ": " << c.toString();
        }

    const auto centre = emptyKnob.toFloat().getCentre();
    const auto radius = (float) emptyKnob.getHeight() * 0.4f;
    int inked = 0;
    for (int step = 0; step < 360; ++step)
    {
        const auto p = centre.getPointOnCircumference (radius, degreesToRadians ((float) step));
        inked += image.getPixelAt ((int) p.x, (int) p.y) != background ? 1 : 0;
    }
    EXPECT_GT (inked, 360 / 4);
    EXPECT_LT (inked, 360 * 9 / 10);

    // The filled slot writes "Tch" in white in its name square.
    auto& filled = rig.slot (1);
    EXPECT_GT (countDiffering (image, nameArea (filled), background), 10);
    EXPECT_EQ (filled.shortNames[5], "Tch");
    EXPECT_EQ (filled.shortNames, StringArray ({ "Off", "Env A", "Env B", "LFO A", "LFO B", "Tch", "Mod", "Key", "Vel" }));
}

TEST (ModulatorControl, ARightClickOnAFilledSlotOpensTheMenuAtOnceInsideTheWindow)
{
    KnobRig rig;
    rig.setFromHost ("driveMS1", 5.0f);
    dispatchPending (30);

    rig.mouse.press (rig.slot (0), rig.slotKnobCentre (0), ModifierKeys::rightButtonModifier);
    rig.mouse.release();

    ASSERT_TRUE (dispatchUntil ([] { return findShowingMenu() != nullptr; }, 100));
    auto* menu = findShowingMenu();
    EXPECT_EQ (menu->getTopLevelComponent(), &rig.window);

    const auto items = menuItems (*menu);
    EXPECT_EQ (texts (items), StringArray ({ "Remove Modulator", "Select Modulator" }));
    EXPECT_TRUE (items[0].enabled);
    EXPECT_FALSE (items[0].ticked);
    EXPECT_TRUE (items[1].hasSubMenu);

    // The sources in full, the current one ticked.
    auto* sources = openSourceMenu();
    ASSERT_NE (sources, nullptr);
    const auto sourceItems = menuItems (*sources);
    EXPECT_EQ (texts (sourceItems),
               StringArray ({ "Envelope A", "Envelope B", "LFO A", "LFO B", "Touch", "Mod", "Key", "Velocity" }));
    for (const auto& item : sourceItems)
    {
        EXPECT_TRUE (item.enabled) << item.text;
        EXPECT_EQ (item.ticked, item.text == "Touch") << item.text;
    }
}

TEST (ModulatorControl, APlainClickOnAFilledSlotOpensTheMenu750msAfterThePress)
{
    KnobRig rig;
    rig.setFromHost ("driveMS1", 2.0f);
    dispatchPending (30);

    const auto pressed = Time::getMillisecondCounter();
    rig.mouse.click (rig.slot (0), rig.slotKnobCentre (0));

    dispatchPending (550);
    EXPECT_EQ (findShowingMenu(), nullptr);

    ASSERT_TRUE (dispatchUntil ([] { return findShowingMenu() != nullptr; }, 1500));
    EXPECT_GE (Time::getMillisecondCounter() - pressed, 740u);
}

TEST (ModulatorControl, ADragOnAFilledSlotChangesTheAmountAndOpensNoMenu)
{
    KnobRig rig;
    rig.setFromHost ("driveMS1", 2.0f);
    dispatchPending (30);
    HostEdits amountEdits (rig.processor, "driveMA1");

    rig.mouse.press (rig.slot (0), rig.slotKnobCentre (0));
    for (int step = 0; step < 5; ++step)
        rig.mouse.moveBy (0, -10);
    rig.mouse.release();

    // 50 pixels up of the 250 that span the range: a fifth of 200 %.
    EXPECT_NEAR (rig.valueOf ("driveMA1"), 40.0f, 0.2f);
    const auto edits = amountEdits.take();
    ASSERT_GE (edits.size(), 3);
    EXPECT_EQ (edits[0], "begin");
    EXPECT_EQ (edits[edits.size() - 1], "end");

    dispatchPending (1100);
    EXPECT_EQ (findShowingMenu(), nullptr);
}

TEST (ModulatorControl, AnEmptySlotOpensItsMenuWhenHeld250ms)
{
    KnobRig rig;
    auto& slot = rig.slot (0);

    // Released early: highlighted while held, no menu.
    rig.mouse.press (slot, rig.slotKnobCentre (0));
    EXPECT_TRUE (slot.modSlider->highlighted);
    dispatchPending (100);
    rig.mouse.release();
    EXPECT_FALSE (slot.modSlider->highlighted);
    dispatchPending (500);
    EXPECT_EQ (findShowingMenu(), nullptr);

    // Held: the menu opens after 250 ms with nothing to remove and nothing ticked.
    const auto pressed = Time::getMillisecondCounter();
    rig.mouse.press (slot, rig.slotKnobCentre (0));
    ASSERT_TRUE (dispatchUntil ([] { return findShowingMenu() != nullptr; }, 1000));
    EXPECT_GE (Time::getMillisecondCounter() - pressed, 240u);
    rig.mouse.release();

    const auto items = menuItems (*findShowingMenu());
    ASSERT_EQ (texts (items), StringArray ({ "Remove Modulator", "Select Modulator" }));
    EXPECT_FALSE (items[0].enabled);

    auto* sources = openSourceMenu();
    ASSERT_NE (sources, nullptr);
    const auto sourceItems = menuItems (*sources);
    EXPECT_EQ (sourceItems.size(), 8);
    for (const auto& item : sourceItems)
        EXPECT_FALSE (item.ticked) << item.text;
}

TEST (ModulatorControl, ASourceChangeIsOneCompleteHostEditAndTheSameSourceSendsNothing)
{
    KnobRig rig;
    HostEdits edits (rig.processor, "driveMS1");

    // Dropped handle, then the same handle again.
    rig.dragHandleTo (5, rig.slot (0), rig.slotKnobCentre (0));
    EXPECT_EQ (edits.take(), oneEdit (5.0f));
    rig.dragHandleTo (5, rig.slot (0), rig.slotKnobCentre (0));
    EXPECT_EQ (edits.take(), StringArray());

    // From the menu: another source, the ticked one, then "Remove Modulator".
    const auto openMenu = [&] {
        rig.mouse.click (rig.slot (0), rig.slotKnobCentre (0), ModifierKeys::rightButtonModifier);
        return dispatchUntil ([] { return findShowingMenu() != nullptr; }, 500);
    };

    ASSERT_TRUE (openMenu());
    auto* sources = openSourceMenu();
    ASSERT_NE (sources, nullptr);
    choose (*sources, "LFO A");
    EXPECT_EQ ((int) rig.valueOf ("driveMS1"), 3);
    EXPECT_EQ (edits.take(), oneEdit (3.0f));

    ASSERT_TRUE (openMenu());
    sources = openSourceMenu();
    ASSERT_NE (sources, nullptr);
    choose (*sources, "LFO A");
    EXPECT_EQ (edits.take(), StringArray());

    ASSERT_TRUE (openMenu());
    choose (*findShowingMenu(), "Remove Modulator");
    EXPECT_EQ ((int) rig.valueOf ("driveMS1"), 0);
    EXPECT_EQ (edits.take(), oneEdit (0.0f));
    EXPECT_FALSE (rig.slot (0).modSlider->hasSource);
}

TEST (ModulatorControl, PullingTheKnobPastThreeWidthsAndReleasingAtTheEdgeRemovesTheSource)
{
    KnobRig rig;
    rig.setFromHost ("driveMS1", 6.0f);
    dispatchPending (30);
    HostEdits edits (rig.processor, "driveMS1");
    auto& slot = rig.slot (0);
    auto& slotKnob = *slot.modSlider;
    const auto home = slotKnob.getX();
    const auto width = slotKnob.getWidth();

    // Out to just past three widths and back: nothing is removed.
    rig.mouse.press (slot, rig.slotKnobCentre (0));
    for (const auto dx : { 30, 60, 90, 3 * width + 10 })
        rig.mouse.moveTo (slot, rig.slotKnobCentre (0) + Point<int> (dx, 0));
    EXPECT_FALSE (slotKnob.slider.isEnabled());
    EXPECT_EQ (slotKnob.getRight(), slot.getWidth());
    EXPECT_GT (slot.dragAmount, 0.5f);

    rig.mouse.moveTo (slot, rig.slotKnobCentre (0) + Point<int> (20, 0));
    EXPECT_TRUE (slotKnob.slider.isEnabled());
    EXPECT_EQ (slotKnob.getX(), home);
    rig.mouse.release();

    EXPECT_EQ ((int) rig.valueOf ("driveMS1"), 6);
    EXPECT_EQ (edits.take(), StringArray());

    // Out past three widths to the left and released there, at the right edge.
    rig.mouse.press (slot, rig.slotKnobCentre (0));
    for (const auto dx : { -30, -60, -90, -3 * width - 10 })
        rig.mouse.moveTo (slot, rig.slotKnobCentre (0) + Point<int> (dx, 0));
    EXPECT_EQ (slotKnob.getRight(), slot.getWidth());

    // While pulled away the name is gone and the circled cross shows.
    const auto image = rig.window.snapshot();
    const auto nameArea = (slot.nameArea.toNearestInt() + slot.getScreenPosition()) - rig.window.getScreenPosition();
    const auto crossCentre = nameArea.getCentre();
    EXPECT_GT (countDiffering (image, Rectangle<int> (crossCentre.x - 2, crossCentre.y - 2, 5, 5), Colour (0xFF1C75BC)), 0);

    rig.mouse.release();

    EXPECT_EQ ((int) rig.valueOf ("driveMS1"), 0);
    EXPECT_EQ (edits.take(), oneEdit (0.0f));
    EXPECT_EQ (slotKnob.getX(), home);
    EXPECT_FALSE (slotKnob.slider.isVisible());
    EXPECT_EQ (slot.dragAmount, 0.0f);

    dispatchPending (900);
    EXPECT_EQ (findShowingMenu(), nullptr);
}

TEST (ModulatorControl, ADoubleClickReturnsTheAmountToZero)
{
    KnobRig rig;
    rig.setFromHost ("driveMS1", 1.0f);
    rig.setFromHost ("driveMA1", 40.0f);
    dispatchPending (30);

    rig.mouse.click (rig.slot (0), rig.slotKnobCentre (0));
    rig.mouse.click (rig.slot (0), rig.slotKnobCentre (0));

    EXPECT_EQ (rig.valueOf ("driveMA1"), 0.0f);
    EXPECT_EQ ((int) rig.valueOf ("driveMS1"), 1);

    // A double-click is a reset, not a long press: no menu follows it.
    dispatchPending (900);
    EXPECT_EQ (findShowingMenu(), nullptr);
}

TEST (ModulatorControl, MenuItemsDoNothingOnceTheSlotIsGone)
{
    PerturbedHeap heap;
    KnobRig rig;
    rig.setFromHost ("driveMS1", 3.0f);
    dispatchPending (30);

    rig.mouse.click (rig.slot (0), rig.slotKnobCentre (0), ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (dispatchUntil ([] { return findShowingMenu() != nullptr; }, 500));

    // The knob goes while its menu is open; then an item is chosen.
    rig.knob.reset();
    dispatchPending (30);
    auto* menu = findShowingMenu();
    ASSERT_NE (menu, nullptr);
    choose (*menu, "Remove Modulator");
    dispatchPending (50);

    EXPECT_EQ ((int) rig.valueOf ("driveMS1"), 3);
}

//==============================================================================
namespace
{
/** The showing menu's item component with this text, or null. */
Component* findMenuItem (const String& text)
{
    if (auto* menu = findShowingMenu())
        for (const auto& item : menuItems (*menu))
            if (item.text == text)
                return &item.handler->getComponent();
    return nullptr;
}

/** Puts the display's own pointer on a point: a menu opens where it is and
    follows it, while the window's events come through the peer. */
bool putPointerAt (Point<int> screenPos)
{
    Desktop::setMousePosition (screenPos);
    return dispatchUntil ([screenPos] { return Desktop::getMousePosition() == screenPos; }, 2000);
}

/** Waits until `ms` have gone by since `start`: the menu ignores a button
    released within its first 250 ms. */
bool waitUntilPast (uint32 start, uint32 ms)
{
    return dispatchUntil ([=] { return Time::getMillisecondCounter() > start + ms; }, (int) ms + 5000);
}
}

TEST (ModulatorControl, TheReleaseOfThePressThatOpenedTheMenuChoosesNothing)
{
    struct Case
    {
        const char* name;
        ModifierKeys button;
    };

    // Held past the long-press time with the left button; the right button
    // opens the menu at once and is held as long.
    const Case cases[] = {
        { "held left button", ModifierKeys::leftButtonModifier },
        { "held right button", ModifierKeys::rightButtonModifier },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KnobRig rig;
        rig.setFromHost ("driveMS1", 4.0f);
        dispatchPending (30);
        auto& slot = rig.slot (0);
        ASSERT_TRUE (putPointerAt (slot.localPointToGlobal (rig.slotKnobCentre (0))));

        rig.mouse.press (slot, rig.slotKnobCentre (0), c.button);
        ASSERT_TRUE (dispatchUntil ([] { return findShowingMenu() != nullptr; }, 5000));
        // The menu opened under the pointer, its first item there.
        auto* remove = findMenuItem ("Remove Modulator");
        ASSERT_NE (remove, nullptr);
        EXPECT_TRUE (remove->getScreenBounds().expanded (8).contains (Desktop::getMousePosition()));
        ASSERT_TRUE (waitUntilPast (Time::getMillisecondCounter(), 400));

        rig.mouse.release();
        dispatchPending (400);
        EXPECT_EQ ((int) rig.valueOf ("driveMS1"), 4);
        EXPECT_TRUE (slot.modSlider->hasSource);

        // The menu is still open; a click on its item chooses it.
        remove = findMenuItem ("Remove Modulator");
        ASSERT_NE (remove, nullptr);
        const auto itemCentre = remove->getLocalBounds().getCentre();
        ASSERT_TRUE (putPointerAt (remove->localPointToGlobal (itemCentre)));
        ASSERT_TRUE (waitUntilPast (Time::getMillisecondCounter(), 300));
        rig.mouse.click (*remove, itemCentre);
        EXPECT_TRUE (dispatchUntil ([&] { return (int) rig.valueOf ("driveMS1") == 0; }, 5000));
        EXPECT_TRUE (dispatchUntil ([] { return findShowingMenu() == nullptr; }, 5000));
    }
}
