#pragma once

#include "support/DisplayTurn.h"

#include "processor/PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <memory>

namespace PlinkoraTest
{
/** The processor's editor shown the way a host shows it: made by
    createEditor and placed inside a real window on the desktop (the host's
    window, which the window manager may size as it likes), at the top left.
    Mouse and key input goes through that window's peer, so the framework
    delivers it as it delivers the window system's events (hit testing, modal
    state, focus). Destroying the object deletes the editor and the window.

    Tests in other processes share the display; windows that take its focus
    take turns through the same lock between processes as the other test
    windows, held while the window exists. */
class EditorWindow
{
public:
    explicit EditorWindow (HalcyraAudioProcessor& processor);

    /** The editor shown the way the framework's VST3 wrapper shows it: the
        editor, visible itself, is placed in a frame that is not on the screen
        yet, and stays there for `msInHiddenFrame` while the message loop runs
        (the host has made the view but not attached it). Then the frame goes
        on the desktop and, after that, becomes visible. */
    EditorWindow (HalcyraAudioProcessor& processor, int msInHiddenFrame);
    ~EditorWindow();

    HalcyraAudioProcessorEditor& editor() const noexcept { return *editorComponent; }
    juce::ComponentPeer& peer() const;

    /** Closes the window and deletes the editor, as a host does. */
    void close();
    bool isOpen() const noexcept { return editorComponent != nullptr; }

    /** Left-button press and release at a point of a component (its own
        coordinates; the centre when not given). */
    void click (juce::Component& target);
    void click (juce::Component& target, juce::Point<int> position);
    void mouseDown (juce::Component& target, juce::Point<int> position);
    void mouseUp (juce::Component& target, juce::Point<int> position);
    /** Moves the pressed mouse to a point of a component, in a few steps. */
    void dragTo (juce::Component& target, juce::Point<int> position);

    /** A key typed into the window; it reaches the focused component. */
    void type (const juce::KeyPress& key);

    /** The editor and its children as drawn now. */
    juce::Image snapshot() const;

    /** The dialog currently shown over the editor, or null. */
    juce::Component* findDialog() const;

private:
    juce::Point<float> toWindow (juce::Component& target, juce::Point<int> position) const;
    void mouseEvent (juce::Point<float> position, juce::ModifierKeys buttons);
    juce::Point<float> lastPosition;

    std::unique_ptr<ScopedDisplayTurn> displayTurn;
    std::unique_ptr<juce::Component> hostWindow;
    std::unique_ptr<HalcyraAudioProcessorEditor> editorComponent;
};

/** True when the component takes mouse clicks itself. */
bool takesMouseClicks (const juce::Component& component);
}
