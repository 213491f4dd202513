#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's size rules, handed to the framework as the editor's
    constrainer.

    The design keeps one aspect ratio between a smallest and a largest width.
    Those rules hold for the sizes the editor asks for itself (sizeForWidth)
    and while the user drags the editor's corner resizer. A size a host gives
    (the VST3 wrapper answers a host's size check from the constrainer's
    limits and ratio, the LV2 wrapper and the Standalone pass their window's
    size through it) is taken as it is, and the editor lays its design out
    inside it. A host window that the window manager sizes itself (tiling
    window managers maximise every window) cannot take the design's shape; a
    constrainer that answered such a size with the design's shape would make
    the host ask for that shape, the window manager undo it and the host ask
    again, for ever. So, as hosts see it, this constrainer has no limits and
    no fixed ratio.

    Message thread only. */
class EditorSizeConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    EditorSizeConstrainer();

    /** The design's aspect ratio (width over height) and its width limits;
        the height limits follow from the ratio, truncated. */
    void setDesign (double aspectRatio, int minimumWidth, int maximumWidth);

    /** The size the editor asks for to show the design at a width: the width
        brought within the limits, the height from the ratio, as the
        framework's fixed-ratio constrainer rounds them. */
    juce::Rectangle<int> sizeForWidth (int width) const;

    /** True when a size is one the design takes: a width within the limits
        and the height that the ratio gives it, within a pixel's rounding. */
    bool suitsDesign (int width, int height) const;

    /** True while the user drags the corner resizer. */
    bool isUserResizing() const noexcept { return userResizing; }

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

    void resizeStart() override;
    void resizeEnd() override;

private:
    // checkBounds is not const, though it changes only the bounds given.
    mutable juce::ComponentBoundsConstrainer design;
    bool userResizing = false;
};
