#include "content/MessageWindow.h"
#include "content/OverlayPanel.h"

using namespace juce;

MessageWindow::MessageWindow()
{
    addAndMakeVisible (leftButton);
    addAndMakeVisible (rightButton);
    addAndMakeVisible (textField);

    rightButton.onClick = [this] { exitModalState (1); };
    leftButton.onClick = [this] { exitModalState (0); };

    // The window itself takes the keyboard focus, so Return and Escape reach
    // its key listener rather than a focused button (a button would take
    // Return as a click on itself).
    setWantsKeyboardFocus (true);
    leftButton.setWantsKeyboardFocus (false);
    rightButton.setWantsKeyboardFocus (false);

    textField.setSelectAllWhenFocused (true);
    textField.setEscapeAndReturnKeysConsumed (false);

    addKeyListener (this);
}

MessageWindow::~MessageWindow()
{
    removeKeyListener (this);
}

void MessageWindow::setMessage (const String& newTitle, const String& newMessage,
                                const String& leftText, const String& rightText)
{
    title = newTitle;
    rightButton.setButtonText (rightText);
    leftButton.setButtonText (leftText);
    textField.setVisible (false);
    leftButton.setVisible (true);
    rightButton.setVisible (true);
    message = newMessage;
    repaint();
}

void MessageWindow::resized()
{
    // The text area sits a third of the way down; in a low window (the
    // editor's smallest is 175 pixels) that would put the top of the panel,
    // and the title drawn there, above the window. It comes down just far
    // enough for the panel to start at the window's top edge, or, in a window
    // lower than the panel, to the middle.
    const int height = 25;
    const int panelTopAtWindowTop = overlayPanelHeight (margin) / 2 - height / 2;
    const int y = jmax ((int) (getHeight() / 3.0 - 25.0), jmin (panelTopAtWindowTop, (getHeight() - height) / 2));

    textArea = { getWidth() / 2 - 125, y, 250, height };
    textField.setBounds (textArea);

    const int buttonY = textArea.getBottom() + margin;
    leftButton.setBounds (textArea.getX(), buttonY, 100, 25);
    rightButton.setBounds (textArea.getRight() - 100, buttonY, 100, 25);
}

void MessageWindow::paint (Graphics& g)
{
    const auto centre = textArea.getCentre();
    paintOverlayPanel (g, *this, centre, margin);

    g.setColour (findColour (AlertWindow::textColourId));
    g.drawFittedText (message, { textArea.getX(), centre.y - 32, textArea.getWidth(), 65 },
                      Justification::centred, 5, 1.0f);

    g.setFont (20.0f);
    g.drawFittedText (title, textArea.withY (textArea.getY() - (textArea.getHeight() + margin)),
                      Justification::centred, 1);
}

bool MessageWindow::keyPressed (const KeyPress& key, Component*)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (key.isKeyCode (KeyPress::escapeKey))
    {
        leftButton.triggerClick();
        return true;
    }

    if (key.isKeyCode (KeyPress::returnKey))
    {
        rightButton.triggerClick();
        return true;
    }

    return false;
}

bool MessageWindow::keyStateChanged (bool, Component*)
{
    return false;
}

void MessageWindow::enterModalState (bool shouldTakeKeyboardFocus,
                                     ModalComponentManager::Callback* callback,
                                     bool deleteWhenDismissed)
{
    const bool wasModal = isCurrentlyModal (false);
    Component::enterModalState (shouldTakeKeyboardFocus, callback, deleteWhenDismissed);

    if (! wasModal)
        ownedByModalManager = deleteWhenDismissed;
}

void MessageWindow::parentHierarchyChanged()
{
    // When the parent goes away while the dialog is open, the modal manager
    // ends the dialog (result 0) but no longer deletes the window, since it
    // expects the parent to own its children. Nobody else holds it, so it
    // deletes itself once the current call chain has unwound; if the modal
    // manager deletes it first, the safe pointer makes this a no-op.
    if (! ownedByModalManager || getParentComponent() != nullptr || isOnDesktop())
        return;

    MessageManager::callAsync ([safeThis = SafePointer<MessageWindow> (this)]
    {
        if (safeThis != nullptr && safeThis->getParentComponent() == nullptr && ! safeThis->isOnDesktop())
            delete safeThis.getComponent();
    });
}
