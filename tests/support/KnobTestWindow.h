#pragma once

#include "support/DisplayTurn.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace PlinkoraTest
{
/** A real top-level window on the (virtual) display that is also a
    drag-and-drop container, as the editor is. Children added to it are shown
    and receive mouse events through the window's peer.

    The window takes the display's keyboard focus: popup menus close when
    their application goes to the background, and a drag takes the focus for
    its image anyway. Tests in other processes share the display, so these
    windows take turns through a lock between processes, held while the
    window exists. */
class KnobTestWindow : public juce::Component,
                       public juce::DragAndDropContainer
{
public:
    KnobTestWindow (int width, int height);
    ~KnobTestWindow() override;

    void paint (juce::Graphics&) override;

    /** The window's pixels as drawn by its own paint routines. */
    juce::Image snapshot();

private:
    std::unique_ptr<ScopedDisplayTurn> focusTurn;
};

/** The mouse of a window: each call hands the window's peer one mouse event,
    the way the platform's event loop does, so the framework's MouseInputSource
    tracks buttons, drags and double-clicks and dispatches to the component
    under the pointer. */
class RealMouse
{
public:
    explicit RealMouse (juce::Component& window);
    ~RealMouse();

    /** Moves to a point of `target` and presses `buttons` there. */
    void press (juce::Component& target, juce::Point<int> local,
                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    /** Moves (dragging while a button is down) to a point of `target`. */
    void moveTo (juce::Component& target, juce::Point<int> local);
    /** Moves (dragging while a button is down) to a point on the screen. */
    void moveToScreen (juce::Point<int> screenPos);
    /** Moves by an offset from the last position. */
    void moveBy (int dx, int dy);
    /** Releases the buttons where the pointer is. */
    void release();
    /** A press and release at one point. */
    void click (juce::Component& target, juce::Point<int> local,
                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);

    juce::Point<int> screenPosition() const { return position; }

private:
    void send (juce::Point<int> screenPos, juce::ModifierKeys buttons);

    juce::Component& window;
    juce::Point<int> position;
    juce::ModifierKeys held;
};

/** The topmost popup menu window currently showing, or null. */
juce::Component* findShowingMenu();

/** One item of a showing popup menu, read through its accessibility handler. */
struct MenuItemView
{
    juce::String text;
    bool enabled = false;
    bool ticked = false;
    bool hasSubMenu = false;
    juce::AccessibilityHandler* handler = nullptr;
};

/** The items of a showing menu window, top to bottom. */
juce::Array<MenuItemView> menuItems (juce::Component& menuWindow);

/** Everything a host sees of one parameter: gesture starts, values and
    gesture ends, in order, as "begin", "value <plain value>" and "end". */
class HostEdits : private juce::AudioProcessorListener
{
public:
    HostEdits (juce::AudioProcessor& processor, const juce::String& parameterID);
    ~HostEdits() override;

    juce::StringArray take();

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    juce::AudioProcessor& processor;
    juce::RangedAudioParameter* parameter = nullptr;
    juce::StringArray events;
};
}
