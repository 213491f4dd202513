#pragma once

// Temporary stand-in with the look-and-feel's public fields, so that the editor
// builds until the look-and-feel itself is merged; it is replaced by it.

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"

#include <memory>
#include <vector>

class UserInterface : public juce::LookAndFeel_V4
{
public:
    UserInterface()
    {
        typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::KavivanarRegular_ttf,
                                                            (size_t) BinaryData::KavivanarRegular_ttfSize);
        zoomIcon = juce::Drawable::createFromImageData (BinaryData::zoom_svg, (size_t) BinaryData::zoom_svgSize);
        palette = { juce::Colour (0xFFFFADAD), juce::Colour (0xFFFFD6A5), juce::Colour (0xFFFDFFB6), juce::Colour (0xFFCAFFBF),
                    juce::Colour (0xFF9BF6FF), juce::Colour (0xFFA0C4FF), juce::Colour (0xFFBDB2FF), juce::Colour (0xFFFFC6FF) };
        setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    }

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override { return typeface; }

    juce::Typeface::Ptr typeface;
    float fontHeight = 15.0f;
    float lineThickness = 1.0f;
    std::unique_ptr<juce::Drawable> zoomIcon;
    std::vector<juce::Colour> palette;
};
