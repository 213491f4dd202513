/*
 * Puts one modulated knob and a drag handle into a real window and works them as a host and a hand
 * would. Pending messages are dispatched after set-up and after each drag, so a test sees the
 * settled interface.
 */
#include "support/KnobRig.h"

#include "support/MessageLoop.h"

using namespace juce;

namespace PlinkoraTest
{
KnobRig::KnobRig()
    : tree (processor.getParameterTree()), window (480, 320)
{
    ui->installAsDefault (window);

    knob = std::make_unique<SliderController>();
    knob->setParameter ("Drive", "", "drive", tree, 2, ModulatorSlider::right, ui->palette);
    knob->setBounds (20, 20, 160, 200);
    window.addAndMakeVisible (*knob);

    handle.setBounds (300, 40, 30, 30);
    window.addAndMakeVisible (handle);
    dispatchPending (30);
}

KnobRig::~KnobRig()
{
    // Menus close while the knob still exists, and the default look-and-feel is cleared before the
    // ui member goes away.
    PopupMenu::dismissAllActiveMenus();
    dispatchPending (20);
    knob.reset();
    window.removeAllChildren();
    LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void KnobRig::setFromHost (const String& id, float plainValue)
{
    auto* parameter = tree.getParameter (id);
    // The host side speaks in normalised values from 0 to 1, hence the conversion.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float KnobRig::valueOf (const String& id) const
{
    return tree.getRawParameterValue (id)->load();
}

Point<int> KnobRig::slotKnobCentre (int index)
{
    return slot (index).modSlider->getBounds().getCentre();
}

void KnobRig::dragHandleTo (int source, Component& target, Point<int> local)
{
    handle.modIndex = source;
    mouse.press (handle, handle.getLocalBounds().getCentre());

    // The drag image follows the pointer in steps, as a hand moves it.
    const auto from = mouse.screenPosition();
    const auto to = target.localPointToGlobal (local);
    // Multiplying before dividing makes step 8 land exactly on the target.
    for (int step = 1; step <= 8; ++step)
        mouse.moveToScreen (from + (to - from) * step / 8);

    mouse.release();
    dispatchPending (30);
}
}
