/*
 * Puts a plug-in editor into a real desktop window and feeds it mouse and key input through that
 * window's peer. The constructor takes the display's turn, makes the editor and waits until the
 * window shows; close undoes this. Mouse helpers convert a component's point to window coordinates
 * and pass it to mouseEvent, which remembers it as the start of the next drag. Input and snapshots
 * need an open window.
 */
#include "support/EditorWindow.h"

#include "content/MessageWindow.h"
#include "support/MessageLoop.h"

using namespace juce;

namespace PlinkoraTest
{
EditorWindow::EditorWindow (HalcyraAudioProcessor& processor)
    : EditorWindow (processor, 0)
{
}

EditorWindow::EditorWindow (HalcyraAudioProcessor& processor, int msInHiddenFrame)
    : displayTurn (std::make_unique<ScopedDisplayTurn>())
{
    // The processor hands back its active editor if it has one, and this object takes ownership,
    // so a processor can have one EditorWindow at a time.
    auto* made = processor.createEditorIfNeeded();
    editorComponent.reset (dynamic_cast<HalcyraAudioProcessorEditor*> (made));
    jassert (editorComponent != nullptr);

    hostWindow = std::make_unique<Component> ("Host window");
    hostWindow->setBounds (0, 0, 1200, 800);
    hostWindow->setOpaque (true);

    if (msInHiddenFrame > 0)
    {
        hostWindow->addAndMakeVisible (*editorComponent);
        editorComponent->setTopLeftPosition (0, 0);
        dispatchPending (msInHiddenFrame);
    }

    hostWindow->addToDesktop (0);
    hostWindow->setVisible (true);

    // False when the hidden-frame branch has already placed the editor.
    if (editorComponent->getParentComponent() != hostWindow.get())
    {
        hostWindow->addAndMakeVisible (*editorComponent);
        editorComponent->setTopLeftPosition (0, 0);
    }
    dispatchUntil ([this] { return hostWindow->isShowing(); });
    hostWindow->toFront (true);
    dispatchUntil ([this] { return hostWindow->getPeer() != nullptr && hostWindow->getPeer()->isFocused(); }, 1000);
    dispatchPending();
}

EditorWindow::~EditorWindow()
{
    close();
}

// The order matters: the processor hears of the editor's end while the editor still exists, and
// the display's turn is given up only after the window is gone and pending messages have run. A
// second call returns at once, so the destructor may follow an explicit close.
void EditorWindow::close()
{
    if (editorComponent == nullptr)
        return;

    auto& processor = *editorComponent->getAudioProcessor();
    processor.editorBeingDeleted (editorComponent.get());
    editorComponent.reset();
    hostWindow.reset();
    dispatchPending();
    displayTurn.reset();
}

ComponentPeer& EditorWindow::peer() const
{
    auto* p = hostWindow->getPeer();
    jassert (p != nullptr);
    return *p;
}

Point<float> EditorWindow::toWindow (Component& target, Point<int> position) const
{
    return hostWindow->getLocalPoint (&target, position).toFloat();
}

void EditorWindow::mouseEvent (Point<float> position, ModifierKeys buttons)
{
    // As the platform's event handling does: the button state first, then the event.
    lastPosition = position;
    ModifierKeys::currentModifiers = ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
    peer().handleMouseEvent (MouseInputSource::InputSourceType::mouse, position, buttons,
                             MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation,
                             Time::currentTimeMillis());
}

void EditorWindow::mouseDown (Component& target, Point<int> position)
{
    const auto p = toWindow (target, position);
    // A move with no button down comes first, so that the pointer is already over the target when
    // the press arrives.
    mouseEvent (p, {});
    mouseEvent (p, ModifierKeys::leftButtonModifier);
}

void EditorWindow::mouseUp (Component& target, Point<int> position)
{
    mouseEvent (toWindow (target, position), {});
}

void EditorWindow::dragTo (Component& target, Point<int> position)
{
    // Copied because mouseEvent overwrites lastPosition at each step. From x = 100 to x = 180 the
    // moves land on 110, 120 and so on up to 180.
    const auto start = lastPosition;
    const auto end = toWindow (target, position);

    for (int step = 1; step <= 8; ++step)
    {
        mouseEvent (start + (end - start) * ((float) step / 8.0f), ModifierKeys::leftButtonModifier);
        dispatchPending (10);
    }
}

void EditorWindow::click (Component& target, Point<int> position)
{
    mouseDown (target, position);
    mouseUp (target, position);
    dispatchPending (20);
}

void EditorWindow::click (Component& target)
{
    click (target, target.getLocalBounds().getCentre());
}

void EditorWindow::type (const KeyPress& key)
{
    peer().handleKeyPress (key);
}

Image EditorWindow::snapshot() const
{
    return editorComponent->createComponentSnapshot (editorComponent->getLocalBounds(), true, 1.0f);
}

Component* EditorWindow::findDialog() const
{
    // Looks at direct children only, and gives the first match in child order.
    for (auto* child : editorComponent->getChildren())
        if (dynamic_cast<MessageWindow*> (child) != nullptr)
            return child;

    return nullptr;
}

bool takesMouseClicks (const Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self;
}
}
