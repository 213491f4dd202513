#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The plug-in's modal two-button question: a title, a message of up to five
    lines and two buttons, drawn as a panel in the middle of a dimmed parent.

    The left button ends the modal state with 0, the right one with 1; Escape
    and Return (without modifier keys) press them.

    Typical use: create it with new, add it to the editor as a child, call
    setMessage, cover the editor with setBoundsRelative (0, 0, 1, 1) and call
    enterModalState (true, callback, true). When the parent is deleted while
    such a window is still open, the modal state ends with 0 and the window
    deletes itself.
*/
class MessageWindow : public juce::Component,
                      public juce::KeyListener
{
public:
    MessageWindow();
    ~MessageWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;

    void setMessage (const juce::String& title, const juce::String& message,
                     const juce::String& leftText, const juce::String& rightText);

    /** Enters the modal state like Component::enterModalState and remembers
        whether the modal manager now owns the window, so that the window can
        delete itself when its parent is deleted before the dialog ends. */
    void enterModalState (bool shouldTakeKeyboardFocus = true,
                          juce::ModalComponentManager::Callback* callback = nullptr,
                          bool deleteWhenDismissed = false);

    void parentHierarchyChanged() override;

private:
    int margin = 20;
    juce::Rectangle<int> textArea;
    juce::TextButton leftButton;
    juce::TextButton rightButton;
    juce::TextEditor textField;
    juce::String title;
    juce::String message;

    bool ownedByModalManager = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageWindow)
};
