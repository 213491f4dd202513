#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <string>

namespace PlinkoraTest
{
/** A colour as ARGB hex, for failure messages. */
inline std::string hex (juce::Colour c)
{
    return "0x" + c.toDisplayString (true).toStdString();
}

/** Paints the component with its children, as the framework's software
    renderer does for a window, over an opaque backdrop. */
inline juce::Image paintOver (juce::Component& component, juce::Colour backdrop = juce::Colours::black)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (backdrop);
    component.paintEntireComponent (g, false);
    return image;
}

/** Runs a drawing function on a w x h image filled with an opaque backdrop. */
inline juce::Image drawOver (int w, int h, juce::Colour backdrop, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (backdrop);
    draw (g);
    return image;
}

/** True when every channel of the two colours differs by at most the tolerance. */
inline bool closeTo (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
        && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}

/** The opaque colour that `colour` gives when painted over `backdrop`. */
inline juce::Colour over (juce::Colour backdrop, juce::Colour colour)
{
    return backdrop.overlaidWith (colour);
}

/** The pixel whose area holds the point at `radius` from `centre` in the
    framework's angle convention (radians, 0 at twelve o'clock, clockwise). */
inline juce::Point<int> polarPixel (juce::Point<float> centre, float radius, float angle)
{
    return { (int) std::floor (centre.x + radius * std::sin (angle)),
             (int) std::floor (centre.y - radius * std::cos (angle)) };
}

/** Number of pixels in the area for which the predicate holds. */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                        const std::function<bool (juce::Colour)>& predicate)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;
    return count;
}

/** Number of pixels of the whole image that differ from the colour by more
    than the tolerance. */
inline int countDiffering (const juce::Image& image, juce::Colour colour, int tolerance = 3)
{
    return countPixels (image, image.getBounds(), [&] (juce::Colour c) { return ! closeTo (c, colour, tolerance); });
}

/** Renders an image as rows of characters for a failure message: '.' for the
    backdrop colour, '#' for anything else. */
inline std::string sketch (const juce::Image& image, juce::Colour backdrop, int tolerance = 3)
{
    std::string text;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
            text += closeTo (image.getPixelAt (x, y), backdrop, tolerance) ? '.' : '#';
        text += '\n';
    }
    return text;
}
}
