/*
 * Runs a modulation slot as two nested components: the inner one ties a knob and a source index to
 * two parameters, the outer one takes mouse events and drops and owns the menu. Menu choices,
 * drops and the pull-off gesture change the source through its parameter, not through the display
 * state. The parameter's callback then sets hasSource, the knob's visibility and sourceValue, and
 * the outer component listens to that value to redraw the name. A timer started by a press opens
 * the menu, and flags set during the press decide what its release does.
 */
#include "ui/ModulatorControl.h"

#include "ui/ModulationSourceDragger.h"

#include <cmath>
#include <utility>

using namespace juce;

//==============================================================================
ModulatorSlider::ModulatorSlider (AudioProcessorValueTreeState& parameterTree, String amountID, String sourceID,
                                  Direction slotDirection, std::vector<Colour> sourceColours)
    : apvts (parameterTree), direction (slotDirection), colours (std::move (sourceColours))
{
    addAndMakeVisible (slider);
    slider.setSliderStyle (Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (Slider::NoTextBox, false, 0, 0);
    sliderAttachment = std::make_unique<AudioProcessorValueTreeState::SliderAttachment> (apvts, amountID, slider);
    slider.setInterceptsMouseClicks (false, false);
    slider.getProperties().set ("Type", "Modulation");

    auto* sourceParameter = apvts.getParameter (sourceID);
    jassert (sourceParameter != nullptr);
    sourceAttachment = std::make_unique<ParameterAttachment> (*sourceParameter,
                                                              [this] (float newValue) { sourceChanged (newValue); },
                                                              nullptr);
    // Runs sourceChanged for the parameter's present value; without it the slot would look empty
    // until the source next changed.
    sourceAttachment->sendInitialUpdate();

    setInterceptsMouseClicks (false, false);
}

ModulatorSlider::~ModulatorSlider()
{
    // The attachments call back into this slot; let them go first.
    sourceAttachment.reset();
    sliderAttachment.reset();
}

void ModulatorSlider::sourceChanged (float newValue)
{
    if (newValue > 0.0f)
    {
        hasSource = true;
        slider.setVisible (true);
        slider.setEnabled (true);

        const auto count = (int) colours.size();
        // Source 1 takes the first colour. The index is clamped to the list: with five colours,
        // source 3 takes colours[2] and source 8 takes colours[4]. An empty list leaves the knob's
        // colour alone.
        if (count > 0)
            slider.setColour (Slider::thumbColourId,
                              colours[(size_t) jmin (count - 1, jmax ((int) newValue, 1) - 1)]);
    }
    else
    {
        hasSource = false;
        slider.setEnabled (false);
        slider.setVisible (false);
    }

    // Set after hasSource, so that a listener redrawing the slot finds both in step. The repaint
    // below covers only this inner component.
    sourceValue = newValue;
    repaint();
}

void ModulatorSlider::setModIndex (int index)
{
    // sourceChanged stores a float, which the Value holds as a double; the cast makes it a whole
    // index again for the comparison.
    const auto current = sourceValue.getValue();
    if ((current.isDouble() || current.isInt()) && (int) current == index)
        return;

    sourceAttachment->setValueAsCompleteGesture ((float) index);
}

void ModulatorSlider::mouseDown (const MouseEvent& e)
{
    slider.mouseDown (e);
    pressX = getX();
}

void ModulatorSlider::mouseDrag (const MouseEvent& e)
{
    if (! hasSource)
        return;

    const auto dx = e.getDistanceFromDragStartX();
    const auto w = getWidth();
    // For a knob 40 wide, a pull of 121 pixels is far and one of 120 is not.
    const auto far = std::abs (dx) > 3 * w;

    // Pulled far sideways the knob stops changing the amount; brought back it
    // responds again.
    if (far || slider.isVisible())
        slider.setEnabled (! far);

    if (slider.isEnabled())
        slider.mouseDrag (e);

    const auto parentWidth = getParentWidth();

    if (direction == right)
    {
        // Exactly 3 * w matches neither branch and leaves the knob where it is. With w = 40, a
        // pull of 119 puts it back at pressX and 121 parks it at the right edge.
        if (std::abs (dx) < 3 * w)
            setTopLeftPosition (pressX, getY());
        else if (std::abs (dx) > 3 * w)
            setTopLeftPosition (parentWidth - w, getY());
    }
    else
    {
        if (dx > -3 * w)
            setTopLeftPosition (pressX, getY());
        else if (dx < -3 * w)
            setTopLeftPosition (0, getY());
    }
}

void ModulatorSlider::mouseUp (const MouseEvent& e)
{
    slider.mouseUp (e);

    // Removal is judged by the knob's place, not the pointer's. mouseDrag parks it exactly at the
    // edge: in a slot 80 wide, a 40 wide knob sits at x = 40, and 40 + 40 equals the parent's
    // width.
    const auto atRemovalEdge = direction == right ? getX() + getWidth() == getParentWidth()
                                                  : getX() == 0;
    if (atRemovalEdge)
        sourceAttachment->setValueAsCompleteGesture (0.0f);

    setTopLeftPosition (pressX, getY());
    // Ends the disabling that a far pull caused. After a removal sourceChanged has already hidden
    // the knob, so it stays disabled.
    slider.setEnabled (slider.isVisible());
}

void ModulatorSlider::mouseDoubleClick (const MouseEvent& e)
{
    // The attachment has made the parameter's default the double-click value.
    if (slider.isEnabled())
        slider.mouseDoubleClick (e);
}

void ModulatorSlider::paint (Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    if (highlighted)
    {
        // The cast picks the overload that takes 0..255, making this about a quarter opaque (64 of
        // 255).
        g.setColour (Colours::white.withAlpha ((uint8) 0x40));
        g.fillEllipse (bounds);
    }

    if (! hasSource)
    {
        Path circle;
        circle.addEllipse (bounds.reduced ((float) getHeight() * 0.1f));

        const float dashes[] = { 4.0f, 4.0f };
        Path dashed;
        // The dashed stroke comes out as an outline, so it is filled below rather than stroked
        // again.
        PathStrokeType (1.0f).createDashedStroke (dashed, circle, dashes, numElementsInArray (dashes));

        g.setColour (Colours::white.withAlpha ((uint8) 0x40));
        g.fillPath (dashed);
    }
}

void ModulatorSlider::resized()
{
    slider.setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
}

//==============================================================================
ModulatorControl::ModulatorControl (AudioProcessorValueTreeState& apvts, String amountID, String sourceID,
                                    ModulatorSlider::Direction slotDirection, std::vector<Colour> colours)
    : direction (slotDirection)
{
    modSlider = std::make_unique<ModulatorSlider> (apvts, amountID, sourceID, direction, std::move (colours));
    addAndMakeVisible (*modSlider);
    modSlider->sourceValue.addListener (this);

    // If the parameter is not a choice, both name lists stay empty: no name is drawn and the menu
    // offers no sources.
    if (auto* choice = dynamic_cast<AudioParameterChoice*> (apvts.getParameter (sourceID)))
        sourceNames = choice->choices;

    for (const auto& name : sourceNames)
        shortNames.add (name.replace ("Envelope", "Env").replace ("Velocity", "Vel").replace ("Touch", "Tch"));
}

ModulatorControl::~ModulatorControl()
{
    stopTimer();
    // The Value lives inside modSlider, which still exists here because members are destroyed
    // after this body.
    modSlider->sourceValue.removeListener (this);
}

void ModulatorControl::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Centres a square of half the width vertically. An 80 x 50 slot gives yOff 5 and half 40, so
    // the knob and the name area are 40 x 40 squares side by side.
    const auto yOff = (h - 0.5f * w) / 2.0f;
    const auto half = (int) (0.5f * w);
    const auto top = (int) yOff;

    if (direction == ModulatorSlider::right)
    {
        modSlider->setBounds (0, top, half, (int) jmin (h, 0.5f * w));
        nameArea = { 0.5f * w, yOff, 0.5f * w, 0.5f * w };
    }
    else
    {
        modSlider->setBounds (half, top, half, half);
        nameArea = { 0.0f, yOff, 0.5f * w, 0.5f * w };
    }
}

void ModulatorControl::paint (Graphics& g)
{
    if (! modSlider->hasSource)
        return;

    // The removal cue: a circled cross that grows in while the knob is pulled away.
    const auto cueColour = dragAmount <= 0.0f ? Colours::white.withAlpha ((uint8) 0)
                         : dragAmount >= 1.0f ? Colours::white.withAlpha ((uint8) 0xFF)
                                              : Colours::white.withAlpha ((uint8) roundToInt (dragAmount * 255.0f));

    // The inset is the one the dashed circle uses. With a name area and knob of 40, the circle is
    // 32 across and the cross 16.
    const auto circle = nameArea.reduced ((float) modSlider->getHeight() * 0.1f);
    const auto cross = circle.reduced (circle.getHeight() * 0.25f);

    Path cue;
    cue.addEllipse (circle);
    cue.startNewSubPath (cross.getTopLeft());
    cue.lineTo (cross.getBottomRight());
    cue.startNewSubPath (cross.getBottomLeft());
    cue.lineTo (cross.getTopRight());

    g.setFont (jmin (g.getCurrentFont().getHeight(), (float) roundToInt (nameArea.getWidth()) / 1.8f));

    g.setColour (cueColour);
    g.strokePath (cue, PathStrokeType (2.0f, PathStrokeType::mitered, PathStrokeType::butt));

    // The name gives way early, once the cue passes 0.05, so that it does not lie under a visible
    // cross.
    g.setColour (dragAmount < 0.05f ? Colours::white : Colours::transparentWhite);
    const auto index = (int) modSlider->sourceValue.getValue();
    g.drawFittedText (isPositiveAndBelow (index, shortNames.size()) ? shortNames[index] : String(),
                      nameArea.toNearestInt(), Justification::centred, 1);
}

void ModulatorControl::mouseDown (const MouseEvent& e)
{
    // Cleared for every press, since a flag left from an earlier drag would keep makeMenu from
    // opening.
    dragged = false;
    menuOpenedByPress = false;

    if (! modSlider->hasSource)
    {
        modSlider->highlighted = true;
        modSlider->repaint();
        // An empty slot has no amount to drag, so its menu comes sooner than the 750 ms of a
        // filled one. Releasing earlier stops this timer and shows no menu.
        startTimer (250);
    }
    else if (! e.mods.isPopupMenu())
    {
        startTimer (750);
        modSlider->mouseDown (e);
    }
    else
    {
        makeMenu();
        menuOpenedByPress = menuShowing;
    }
}

void ModulatorControl::mouseDrag (const MouseEvent& e)
{
    // Once the menu is open the press belongs to it: no amount change, no
    // removal cue.
    if (e.mods.isPopupMenu() || menuOpenedByPress)
        return;

    dragged = e.mouseWasDraggedSinceMouseDown();
    modSlider->mouseDrag (e);

    auto t = (float) std::abs (e.getDistanceFromDragStartX()) * 0.5f / (float) getWidth();
    if (direction == ModulatorSlider::left)
        t = -t;

    // The power makes the cue grow slowly at first: in a right-hand slot 80 wide, a pull of 40
    // gives t = 0.25 and a cue of 0.125, while 120 gives 0.75 and about 0.65. The clamp comes
    // first because a negative base has no real result here.
    dragAmount = std::pow (jlimit (0.0f, 1.0f, t), 1.5f);
    repaint();
}

void ModulatorControl::mouseUp (const MouseEvent& e)
{
    if (! modSlider->hasSource)
    {
        modSlider->highlighted = false;
        modSlider->repaint();
        stopTimer();
    }

    // With a source the menu timer keeps running: a press that was not
    // dragged opens the menu 750 ms after it, held or not.
    if (! e.mods.isPopupMenu())
    {
        modSlider->mouseUp (e);
        dragAmount = 0.0f;
        repaint();
    }

    // A menu shown while the button is down takes that button's release as a
    // click on the item under the pointer ("Remove Modulator", since the menu
    // opens there). The release of the press that opened it chooses nothing:
    // before the menu can see the release, it is replaced by the same menu
    // at the same place, which has seen no button go down. Only a click or
    // keys made in the open menu choose an item.
    if (std::exchange (menuOpenedByPress, false) && menuShowing)
    {
        // The dismissed menu's callback may arrive when the new menu is already up; it carries an
        // older generation number and so leaves menuShowing alone.
        PopupMenu::dismissAllActiveMenus();
        showMenuAt (menuPosition);
    }
}

void ModulatorControl::mouseDoubleClick (const MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    // The second press of a double-click started the long-press timer again;
    // a reset of the amount should not be followed by the slot menu.
    stopTimer();
    modSlider->mouseDoubleClick (e);
}

void ModulatorControl::timerCallback()
{
    // The timer would repeat, so it is stopped to act once per press.
    stopTimer();
    makeMenu();
    // If the button is already up, no release is still to come, and mouseUp need not replace the
    // menu.
    menuOpenedByPress = menuShowing && isMouseButtonDown();
}

void ModulatorControl::valueChanged (Value&)
{
    repaint();
}

bool ModulatorControl::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == ModulationSourceDragger::dragDescription;
}

void ModulatorControl::itemDragEnter (const SourceDetails&)
{
    modSlider->highlighted = true;
    modSlider->repaint();
}

void ModulatorControl::itemDragMove (const SourceDetails&) {}

void ModulatorControl::itemDragExit (const SourceDetails&)
{
    modSlider->highlighted = false;
    modSlider->repaint();
}

void ModulatorControl::itemDropped (const SourceDetails& details)
{
    modSlider->highlighted = false;
    modSlider->repaint();

    // The handle may have been deleted during the drag; the drop then changes nothing.
    if (auto* handle = details.sourceComponent.get())
        modSlider->setModIndex ((int) handle->getProperties()[ModulationSourceDragger::modIndexProperty]);
}

void ModulatorControl::makeMenu()
{
    // The long-press timer also fires in the middle of an amount drag; this check keeps the menu
    // from opening over it.
    if (dragged)
        return;

    showMenuAt (Desktop::getMousePosition());
}

void ModulatorControl::showMenuAt (Point<int> screenPosition)
{
    // The items run after the menu has closed, when the slot may be gone
    // (the editor closed with the menu open).
    Component::SafePointer<ModulatorSlider> slot (modSlider.get());
    const auto current = (int) modSlider->sourceValue.getValue();

    PopupMenu menu;
    menu.addItem ("Remove Modulator", modSlider->hasSource, false, [slot] {
        if (slot != nullptr)
            slot->setModIndex (0);
    });

    PopupMenu sources;
    // Starts at 1 because index 0 stands for no source, which the remove item covers. The current
    // source is ticked.
    for (int i = 1; i < sourceNames.size(); ++i)
        sources.addItem (sourceNames[i], true, i == current, [slot, i] {
            if (slot != nullptr)
                slot->setModIndex (i);
        });

    menu.addSubMenu ("Select Modulator", sources);

    menuPosition = screenPosition;
    // Set before the menu is shown, because the callers read it as soon as makeMenu returns.
    menuShowing = true;
    // If menu 1 is replaced by menu 2, the callback holding 1 no longer matches and is ignored;
    // only the one holding 2 clears menuShowing.
    const auto generation = ++menuGeneration;

    menu.showMenuAsync (PopupMenu::Options()
                            .withParentComponent (getTopLevelComponent())
                            .withTargetScreenArea (Rectangle<int>().withPosition (screenPosition)),
                        [safe = SafePointer<ModulatorControl> (this), generation] (int)
                        {
                            if (safe != nullptr && safe->menuGeneration == generation)
                                safe->menuShowing = false;
                        });
}
