#include "ui/EditorSizeConstrainer.h"

using namespace juce;

EditorSizeConstrainer::EditorSizeConstrainer()
{
    // What hosts read: any size, any shape.
    setSizeLimits (1, 1, std::numeric_limits<int>::max() / 2, std::numeric_limits<int>::max() / 2);
    setFixedAspectRatio (0.0);
}

void EditorSizeConstrainer::setDesign (double aspectRatio, int minimumWidth, int maximumWidth)
{
    design.setFixedAspectRatio (aspectRatio);
    design.setSizeLimits (minimumWidth, (int) (minimumWidth / aspectRatio),
                          maximumWidth, (int) (maximumWidth / aspectRatio));
}

Rectangle<int> EditorSizeConstrainer::sizeForWidth (int width) const
{
    // As the framework's constrainer brings a window of that width and the
    // ratio's truncated height within its limits, with no edge dragged.
    const auto aspect = design.getFixedAspectRatio();
    Rectangle<int> size (width, aspect > 0.0 ? (int) (width / aspect) : width);
    design.checkBounds (size, size, {}, false, false, false, false);
    return size;
}

bool EditorSizeConstrainer::suitsDesign (int width, int height) const
{
    const auto aspect = design.getFixedAspectRatio();

    return width >= design.getMinimumWidth() && width <= design.getMaximumWidth()
           && aspect > 0.0 && std::abs (height - width / aspect) <= 1.0;
}

void EditorSizeConstrainer::checkBounds (Rectangle<int>& bounds, const Rectangle<int>& previousBounds,
                                         const Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                         bool isStretchingBottom, bool isStretchingRight)
{
    // The user's own drag keeps the design's shape and limits; a host's size
    // is left as it is.
    if (userResizing)
        design.checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                            isStretchingBottom, isStretchingRight);
}

void EditorSizeConstrainer::resizeStart()
{
    userResizing = true;
}

void EditorSizeConstrainer::resizeEnd()
{
    userResizing = false;
}
