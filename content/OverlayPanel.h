#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The height of the framed panel for a margin. */
inline int overlayPanelHeight (int margin)
{
    return juce::jmax (0, 4 * margin + 75);
}

/** The look shared by the download overlay and the two-button dialog: the
    component's whole area dimmed, and a framed 290-pixel panel centred on
    `centre`, in the alert-window colours of the component's look-and-feel. */
inline void paintOverlayPanel (juce::Graphics& g, const juce::Component& component,
                               juce::Point<int> centre, int margin)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x80));

    const int panelHeight = overlayPanelHeight (margin);
    const juce::Rectangle<int> panel (centre.x - 145, centre.y - panelHeight / 2, 290, panelHeight);

    g.setColour (component.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (panel);
    g.setColour (component.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (panel.toFloat(), 1.0f);
}
