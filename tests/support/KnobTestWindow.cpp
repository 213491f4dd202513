/*
 * Supplies a real window, a mouse that drives it, readers for popup menus and a recorder of one
 * parameter's host notifications. Mouse calls all end in send(), which stores position and
 * buttons, hands the event to the window's peer and then dispatches messages, so the reaction can
 * be checked when the call returns. The window must be on the desktop for this, since a component
 * without a peer receives nothing.
 */
#include "support/KnobTestWindow.h"

#include "support/MessageLoop.h"

using namespace juce;

namespace PlinkoraTest
{
KnobTestWindow::KnobTestWindow (int width, int height)
    : focusTurn (std::make_unique<ScopedDisplayTurn>())
{
    // Clear of the display's middle, where its own pointer rests: framework
    // code that asks where the pointer is (menus tracking hover) finds it
    // outside the window.
    jassert (width <= 600 && height <= 480);
    // paint() keeps this promise by filling the whole area; gaps in an opaque component would show
    // stale pixels.
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setBounds (10, 10, width, height);

    // Unmanaged by the window manager; it takes the focus itself below.
    addToDesktop (ComponentPeer::windowIsTemporary);
    setVisible (true);
    dispatchUntil ([this] { return isShowing(); });
    dispatchPending (50);

    toFront (true);
    dispatchUntil ([this] { return getPeer() != nullptr && getPeer()->isFocused(); }, 1000);
    dispatchPending (20);
}

// Members are destroyed after this body, so the display turn is given up only once the window has
// left the desktop.
KnobTestWindow::~KnobTestWindow()
{
    PopupMenu::dismissAllActiveMenus();
    dispatchPending (20);
    removeFromDesktop();
    dispatchPending (20);
}

void KnobTestWindow::paint (Graphics& g)
{
    g.fillAll (Colour (0xFF1C75BC));
}

Image KnobTestWindow::snapshot()
{
    return createComponentSnapshot (getLocalBounds(), true, 1.0f);
}

//==============================================================================
RealMouse::RealMouse (Component& windowToDrive) : window (windowToDrive) {}

// A button left down would keep the framework's mouse source dragging into the next test, and the
// global modifiers outlive this object, so both are reset. The release still needs the window,
// which must therefore outlive the mouse.
RealMouse::~RealMouse()
{
    if (held.isAnyMouseButtonDown())
        release();

    ModifierKeys::currentModifiers = ModifierKeys::currentModifiers.withoutMouseButtons();
}

void RealMouse::send (Point<int> screenPos, ModifierKeys buttons)
{
    position = screenPos;
    // Keyboard flags passed by a caller are dropped here; those already in the global modifiers
    // stay as they are.
    held = buttons.withOnlyMouseButtons();

    // As the platform's event handling does: the button state first, then the
    // event to the window's peer. The display's own pointer stays where it
    // is: other tests share the display, and moving it would send their
    // windows events.
    ModifierKeys::currentModifiers = ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (held.getRawFlags());

    auto* peer = window.getPeer();
    jassert (peer != nullptr);
    if (peer != nullptr)
        peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, peer->globalToLocal (screenPos.toFloat()),
                                ModifierKeys::currentModifiers, MouseInputSource::defaultPressure,
                                MouseInputSource::defaultOrientation, Time::currentTimeMillis());

    dispatchPending (10);
}

void RealMouse::press (Component& target, Point<int> local, ModifierKeys buttons)
{
    const auto screenPos = target.localPointToGlobal (local);
    // Arrives with the buttons held so far, so the component under the pointer sees a move before
    // the press.
    send (screenPos, held);
    send (screenPos, buttons);
}

void RealMouse::moveTo (Component& target, Point<int> local)
{
    send (target.localPointToGlobal (local), held);
}

void RealMouse::moveToScreen (Point<int> screenPos)
{
    send (screenPos, held);
}

void RealMouse::moveBy (int dx, int dy)
{
    // Before the first event the stored position is the screen origin.
    send (position + Point<int> (dx, dy), held);
}

void RealMouse::release()
{
    send (position, ModifierKeys());
}

void RealMouse::click (Component& target, Point<int> local, ModifierKeys buttons)
{
    press (target, local, buttons);
    release();
}

//==============================================================================
namespace
{
    // Recognises menus by accessibility role, as the framework's menu window class is internal. A
    // parent is added before its children, and a hidden component ends the search of its branch.
    void collectMenus (Component& component, Array<Component*>& menus)
    {
        if (! component.isShowing())
            return;

        if (auto* handler = component.getAccessibilityHandler())
            if (handler->getRole() == AccessibilityRole::popupMenu)
                menus.add (&component);

        for (auto* child : component.getChildren())
            collectMenus (*child, menus);
    }
}

Component* findShowingMenu()
{
    Array<Component*> menus;
    auto& desktop = Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        collectMenus (*desktop.getComponent (i), menus);

    // Desktop windows are listed back to front, so with a submenu open above its parent the last
    // match is the submenu.
    return menus.isEmpty() ? nullptr : menus.getLast();
}

Array<MenuItemView> menuItems (Component& menuWindow)
{
    Array<MenuItemView> items;

    for (auto* child : menuWindow.getChildren())
    {
        auto* handler = child->getAccessibilityHandler();
        if (handler == nullptr || handler->getTitle().isEmpty())
            continue;

        MenuItemView item;
        item.text = handler->getTitle();
        // An entry with a title but no press action reads as disabled.
        item.enabled = handler->getRole() == AccessibilityRole::menuItem
                       && handler->getActions().contains (AccessibilityActionType::press);
        item.ticked = handler->getCurrentState().isChecked();
        item.hasSubMenu = handler->getCurrentState().isExpandable();
        // Belongs to the item's component, so it is valid only while the menu stays open.
        item.handler = handler;
        items.add (item);
    }

    return items;
}

//==============================================================================
HostEdits::HostEdits (AudioProcessor& processorToWatch, const String& parameterID)
    : processor (processorToWatch)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<RangedAudioParameter*> (p))
            if (ranged->getParameterID() == parameterID)
                parameter = ranged;

    // Without a match the callbacks ignore everything and take() stays empty. The processor must
    // outlive this object, which unregisters itself in the destructor.
    jassert (parameter != nullptr);
    processor.addListener (this);
}

HostEdits::~HostEdits()
{
    processor.removeListener (this);
}

StringArray HostEdits::take()
{
    // Leaves an empty list behind, so each call returns only the events since the previous one.
    return std::exchange (events, {});
}

void HostEdits::audioProcessorParameterChanged (AudioProcessor*, int index, float newValue)
{
    // The listener hears every parameter of the processor, hence the index check. Values arrive
    // normalised: with a linear range of 0 to 10, 0.5 is recorded as 5.
    if (parameter != nullptr && index == parameter->getParameterIndex())
        events.add ("value " + String (parameter->convertFrom0to1 (newValue)));
}

void HostEdits::audioProcessorParameterChangeGestureBegin (AudioProcessor*, int index)
{
    if (parameter != nullptr && index == parameter->getParameterIndex())
        events.add ("begin");
}

void HostEdits::audioProcessorParameterChangeGestureEnd (AudioProcessor*, int index)
{
    if (parameter != nullptr && index == parameter->getParameterIndex())
        events.add ("end");
}
}
