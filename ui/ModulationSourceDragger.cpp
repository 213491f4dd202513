/*
 * Turns a mouse press into a drag-and-drop operation and paints the handle. The source index
 * travels as a component property, so a drop target needs only the dragged component to read it.
 */
#include "ui/ModulationSourceDragger.h"

ModulationSourceDragger::ModulationSourceDragger()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ModulationSourceDragger::~ModulationSourceDragger() = default;

void ModulationSourceDragger::mouseDown (const juce::MouseEvent&)
{
    // Set at each press, before the drag starts, so a target sees the present modIndex.
    getProperties().set (modIndexProperty, modIndex);

    // The drag starts at the press itself; an empty image makes the framework
    // drag a snapshot of this handle.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        container->startDragging (dragDescription, this, juce::ScaledImage(), false, nullptr, nullptr);
}

void ModulationSourceDragger::mouseDrag (const juce::MouseEvent&) {}

void ModulationSourceDragger::mouseUp (const juce::MouseEvent&) {}

void ModulationSourceDragger::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto m = juce::jmin (w, h);

    juce::Path lines;
    // Both lines span the shorter side around the centre: in a 40 x 20 handle each is 20 long.
    // Heads at both ends of each make four arrows.
    lines.startNewSubPath (w / 2 - m / 2, h / 2);
    lines.lineTo (w / 2 + m / 2, h / 2);
    lines.startNewSubPath (w / 2, h / 2 - m / 2);
    lines.lineTo (w / 2, h / 2 + m / 2);

    juce::Path arrow;
    juce::PathStrokeType (m / 16, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokeWithArrowheads (arrow, lines, m / 4, m / 4, m / 4, m / 4);

    g.setColour (colour);
    g.fillPath (arrow);
}

void ModulationSourceDragger::resized() {}
