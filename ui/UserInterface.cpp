/*
 * Draws the sliders, buttons, menus, combo boxes, scroll bars and corner resizer of the interface
 * and supplies its fonts and colours. The constructor loads the embedded typeface and icon and
 * fills the source palette; either resource may end up null, and the code using it checks for
 * that. Sliders are routed by a type property: drawRotarySlider chooses between pie and knob,
 * drawLinearSlider between the meter and the framework's own drawing. Ring ends and meter levels
 * are read from the slider being drawn, so no state of a single control is kept here.
 */
#include "ui/UserInterface.h"

#include "ui/AnimatedSlider.h"
#include "ui/MeterSlider.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>

#if JUCE_LINUX || JUCE_BSD
 #include <ft2build.h>
 #include FT_FREETYPE_H
#endif

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;

const juce::Colour darkGrey { 0xFF555555 };

// The kind of a slider travels as a string property on the component, so the drawing code can tell
// kinds apart without a class for each.
bool hasType (const juce::Slider& slider, const char* type)
{
    return slider.getProperties()[UserInterface::typeProperty].toString() == type;
}

/** Whether the framework's font engine can read the data as a font. On
    Linux the framework hands font data straight to FreeType and dereferences
    the face without checking it, so data FreeType cannot read would crash it. */
bool fontEngineReads (const void* data, size_t size)
{
#if JUCE_LINUX || JUCE_BSD
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    auto readable = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0;
    if (readable)
    {
        // A face without any character map cannot turn text into glyphs, so it counts as
        // unreadable even though it opened.
        readable = face->num_charmaps > 0;
        FT_Done_Face (face);
    }

    // The face belongs to the library, so it is released first and the library last, whether or
    // not a face was opened.
    FT_Done_FreeType (library);
    return readable;
#else
    juce::ignoreUnused (data, size);
    return true;
#endif
}
} // namespace

//==============================================================================
UserInterface::UserInterface()
{
    // Stays null when the data is refused; getTypefaceForFont then falls back to the framework's
    // typeface.
    typeface = createTypeface (BinaryData::KavivanarRegular_ttf, (size_t) BinaryData::KavivanarRegular_ttfSize);
    zoomIcon = juce::Drawable::createFromImageData (BinaryData::zoom_svg, (size_t) BinaryData::zoom_svgSize);

    // Order matters: paletteColour gives modulation source 1 the first entry, source 2 the second
    // and so on.
    palette = { juce::Colour (0xFFFFADAD), juce::Colour (0xFFFFD6A5), juce::Colour (0xFFFDFFB6),
                juce::Colour (0xFFCAFFBF), juce::Colour (0xFF9BF6FF), juce::Colour (0xFFA0C4FF),
                juce::Colour (0xFFBDB2FF), juce::Colour (0xFFFFC6FF) };

    const juce::Colour accent (accentArgb);
    const juce::Colour clear (0x00000000);
    const juce::Colour clearWhite (0x00FFFFFF);

    setColour (juce::Slider::textBoxBackgroundColourId, clear);
    setColour (juce::Slider::textBoxHighlightColourId, clear);
    setColour (juce::Slider::textBoxOutlineColourId, clear);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::white);
    setColour (juce::PopupMenu::textColourId, accent);
    setColour (juce::PopupMenu::headerTextColourId, accent);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    setColour (juce::BubbleComponent::outlineColourId, juce::Colours::white);
    setColour (juce::BubbleComponent::backgroundColourId, accent);
    // The cast to uint8 picks the overload that takes alpha as 0 to 255; 0x80 is about half
    // opaque. The float overload expects 0 to 1.
    setColour (juce::MPEKeyboardComponent::noteCircleFillColourId, accent.withAlpha ((juce::uint8) 0x80));
    setColour (juce::TextEditor::outlineColourId, clearWhite);
    setColour (juce::TextEditor::focusedOutlineColourId, clearWhite);

    // The keyboard's scroll bar takes the keyboard's own dark and pale tones.
    setColour (juce::ScrollBar::backgroundColourId, findColour (juce::MPEKeyboardComponent::whiteNoteColourId));
    setColour (juce::ScrollBar::thumbColourId, findColour (juce::MPEKeyboardComponent::blackNoteColourId));
}

UserInterface::~UserInterface() = default;

// Returns null for missing, empty or unusable data. The engine check has to run before the
// framework sees the bytes, because the checks on the finished typeface come too late for data
// that the framework cannot open.
juce::Typeface::Ptr UserInterface::createTypeface (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || ! fontEngineReads (data, size))
        return {};

    // A typeface without a name holds no usable font either.
    auto face = juce::Typeface::createSystemTypefaceFor (data, size);
    if (face == nullptr || face->getName().isEmpty())
        return {};
    return face;
}

void UserInterface::installAsDefault (juce::Component& root)
{
    // The new default goes in first, because fonts looked up after the cache is cleared ask the
    // default look-and-feel for their typeface. Clearing drops typefaces cached under the previous
    // one, and the final call lets root and its children refresh.
    juce::LookAndFeel::setDefaultLookAndFeel (this);
    juce::Typeface::clearTypefaceCache();
    root.sendLookAndFeelChange();
}

//==============================================================================
juce::Font UserInterface::plainFont() const
{
    // The 14 is only a starting value: withHeight replaces it with fontHeight.
    return juce::Font (14.0f, juce::Font::plain).withHeight (fontHeight);
}

juce::Typeface::Ptr UserInterface::getTypefaceForFont (const juce::Font& font)
{
    if (typeface != nullptr)
        return typeface;

    // The framework needs a typeface for every font; without the embedded one
    // it gets its own default.
    return LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Font UserInterface::getTextButtonFont (juce::TextButton&, int)
{
    return plainFont();
}

juce::Font UserInterface::getPopupMenuFont()
{
    return plainFont();
}

juce::Font UserInterface::getComboBoxFont (juce::ComboBox&)
{
    return plainFont();
}

juce::Font UserInterface::getLabelFont (juce::Label&)
{
    return plainFont();
}

juce::Component* UserInterface::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // Only a parent named in the menu's options is used. Without one this returns null, and the
    // framework opens the menu as a window of its own.
    return options.getParentComponent();
}

bool UserInterface::paletteColour (int sourceIndex, juce::Colour& colour) const
{
    if (palette.empty())
        return false;

    // Indices are clamped to the palette: with eight colours, source 9 takes the eighth, and 0 or
    // less takes the first. Source 0 therefore yields a colour too, so a caller that must tell an
    // empty slot apart has to test the index itself.
    const auto entry = juce::jlimit (1, (int) palette.size(), sourceIndex) - 1;
    colour = palette[(size_t) entry];
    return true;
}

//==============================================================================
void UserInterface::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    if (hasType (slider, modulationType))
        drawModulationPie (g, sliderPos, slider);
    else
        drawKnob (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
}

// Draws a slot's amount as a pie that grows from the top: clockwise above the middle of the
// slider's travel, anticlockwise below it. The outline is drawn even when there is no pie to fill.
void UserInterface::drawModulationPie (juce::Graphics& g, float sliderPos, juce::Slider& slider)
{
    // The slot knob fills its parent from the origin: its local bounds are
    // the bounds it is placed at.
    const auto bounds = slider.getLocalBounds().toFloat();
    const auto inset = bounds.getHeight() * 0.1f;
    const auto area = bounds.reduced (inset);

    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.drawEllipse (area, lineThickness);

    if (! std::isfinite (sliderPos))
        return;

    // Angles run clockwise from the top, and half the travel covers half a circle. Position 0.75
    // fills 0 to a quarter turn on the right; 0.25 fills from three quarters of a turn to a full
    // one, the quarter on the left.
    float from = 0.0f, to = 0.0f;
    if (sliderPos >= 0.5f)
    {
        from = 0.0f;
        to = (sliderPos - 0.5f) * twoPi;
    }
    else
    {
        from = sliderPos * twoPi + pi;
        to = twoPi;
    }

    // At exactly 0.5 both angles are 0 and only the outline remains.
    if (to <= from)
        return;

    juce::Path pie;
    pie.addPieSegment (area, from, to, 0.0f);
    g.fillPath (pie);
}

// Paints from back to front: track, value arc, disc fill, modulation rings, live tick, and last
// the disc's outline with its pointer. Each size derives from radius, so the knob keeps its
// proportions at any scale.
void UserInterface::drawKnob (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto inset = (float) juce::jmin (width, height) / 10.0f;
    const juce::Rectangle<float> area ((float) x + inset, (float) y + inset,
                                       juce::jmax ((float) width - 2.0f * inset, 0.0f),
                                       juce::jmax ((float) height - 2.0f * inset, 0.0f));

    const auto radius = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;
    // Leaves before any path is built when there is no room or the position is not a finite
    // number, as toAngle would not be finite either.
    if (radius <= 0.0f || ! std::isfinite (sliderPos))
        return;

    // The arc's radius is pulled in by half the line so that the stroke's outer edge meets radius.
    // For a 100 x 100 knob the inset is 10, radius 40, lineW 6 and arcRadius 37.
    const auto lineW = radius * 0.15f;
    const auto arcRadius = radius - lineW / 2.0f;
    const auto centre = area.getCentre();
    const auto angleRange = rotaryEndAngle - rotaryStartAngle;
    const auto toAngle = rotaryStartAngle + sliderPos * angleRange;

    const juce::PathStrokeType arcStroke (lineW, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    juce::Path backgroundArc;
    backgroundArc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    g.strokePath (backgroundArc, arcStroke);

    // isEnabled() is false too when a parent is disabled.
    if (slider.isEnabled())
    {
        juce::Path valueArc;
        valueArc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, toAngle, true);
        g.setColour (juce::Colours::white);
        g.strokePath (valueArc, arcStroke);
    }

    // A circle plus the pointer line from the centre to the circle at toAngle.
    const auto discRadius = 0.75f * arcRadius;
    juce::Path disc;
    // Starting at the centre and continuing the same sub-path makes the first segment the pointer.
    // The arc runs from 0 to a full turn but is rotated by toAngle, so it begins where the pointer
    // ends.
    disc.startNewSubPath (centre);
    disc.addCentredArc (centre.x, centre.y, discRadius, discRadius, toAngle, 0.0f, twoPi, false);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x21));
    g.fillPath (disc);

    if (auto* animated = dynamic_cast<AnimatedSlider*> (&slider))
    {
        const auto& ends = animated->modEnds;
        // Rings and live tick appear only when at least one slot has a source; a plain
        // AnimatedSlider looks like any other knob.
        const auto anySource = std::any_of (ends.begin(), ends.end(), [] (const auto& e) { return e.first != 0; });

        if (anySource)
        {
            const juce::PathStrokeType ringStroke (lineW, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

            for (size_t i = 0; i < ends.size(); ++i)
            {
                // Rings step inwards by 1.25 line widths, which leaves a gap of a quarter line
                // between them. With discRadius 27.75 and lineW 6 the radii are 21.75, 14.25 and
                // 6.75.
                const auto ringRadius = discRadius - lineW - 1.25f * lineW * (float) i;
                const auto end = ends[i].second;
                juce::Colour colour;

                // A ring without an end is left out; so is one whose radius is
                // not positive (the framework adds no arc for it).
                if (! std::isfinite (end) || ! paletteColour (ends[i].first, colour))
                    continue;

                juce::Path ring;
                // Each ring runs from the knob's position to the end stored for its slot, in
                // either direction. Slots without a source get past the colour lookup, but
                // SliderController stores the knob's own position as their end, so the arc has no
                // length.
                ring.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f,
                                    toAngle, rotaryStartAngle + end * angleRange, true);
                g.setColour (colour);
                g.strokePath (ring, ringStroke);
            }

            if (std::isfinite (animated->liveProportion))
            {
                // The tick lies on the outer arc and reaches 0.1 radians to either side of the
                // live value. A liveProportion that is not finite hides it.
                const auto liveAngle = rotaryStartAngle + animated->liveProportion * angleRange;
                juce::Path tick;
                tick.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, liveAngle - 0.1f, liveAngle + 0.1f, true);
                g.setColour (darkGrey);
                g.strokePath (tick, juce::PathStrokeType (0.7f * lineW, juce::PathStrokeType::mitered,
                                                          juce::PathStrokeType::butt));
            }
        }
    }

    // Stroked last so that the circle and the pointer stay visible over the rings.
    g.setColour (juce::Colours::white);
    g.strokePath (disc, juce::PathStrokeType (0.5f * lineW, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
void UserInterface::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                      float sliderPos, float minSliderPos, float maxSliderPos,
                                      juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Bar styles go to the framework even when they carry the meter type.
    if (! slider.isBar() && hasType (slider, meterType))
        drawMeter (g, x, y, width, height, sliderPos, slider);
    else
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

// Draws one horizontal row per level behind a round thumb. The type property alone is not enough:
// a slider that is not a MeterSlider draws nothing here.
void UserInterface::drawMeter (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               juce::Slider& slider)
{
    auto* meter = dynamic_cast<MeterSlider*> (&slider);
    if (meter == nullptr)
        return;

    const auto meters = meter->meters;
    const auto count = (int) meters.size();

    if (count >= 1 && width > 0 && height > 0)
    {
        // The gaps are half a row high, so count rows and count - 1 gaps add up to 1.5 * count -
        // 0.5 rows. Two meters in a height of 25 give rows of 10 with a gap of 5, at offsets 0 and
        // 15.
        const auto rowHeight = (double) height / (1.5 * count - 0.5);
        const auto gap = count > 1 ? ((double) height - count * rowHeight) / (count - 1) : 0.0;
        // Rows are filled in whole pixels; when less than one pixel is left for each, the loop
        // draws none.
        const auto rowH = (int) rowHeight;
        const auto minimum = slider.getMinimum();
        const auto maximum = slider.getMaximum();
        const auto zeroPos = (int) slider.getPositionOfValue (0.0);

        for (int i = 0; i < count && rowH > 0; ++i)
        {
            const auto top = (int) (y + i * rowHeight + i * gap);

            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
            g.fillRect (x, top, width, rowH);

            // A meter without a source is treated like a NaN level: its row shows only the pale
            // background.
            const auto level = meters[(size_t) i] != nullptr ? meters[(size_t) i]->load() : std::nanf ("");

            // A row without a level (NaN) stays empty; -inf dB and levels
            // beyond the range sit at the range's ends.
            if (std::isnan (level))
                continue;

            const auto shown = juce::jlimit (minimum, maximum, (double) level);
            const auto levelPos = (int) slider.getPositionOfValue (shown);

            // White covers the whole level first and red then overpaints the part above 0. With x
            // = 0, the zero mark at 80 and the level at 90, white fills 0 to 90 and red 80 to 90.
            g.setColour (juce::Colours::white);
            g.fillRect (x, top, juce::jmax (levelPos - x, 0), rowH);

            if (level > 0.0f && levelPos > zeroPos)
            {
                g.setColour (juce::Colours::red);
                g.fillRect (zeroPos, top, levelPos - zeroPos, rowH);
            }
        }
    }

    // The thumb is drawn even when there are no meters or no room for rows. The value from
    // getSliderThumbRadius serves as the circle's diameter here.
    const auto d = (float) getSliderThumbRadius (slider);
    g.setColour (darkGrey);
    g.fillEllipse (sliderPos - d / 2.0f, (float) y + (float) height / 2.0f - d / 2.0f, d, d);
}

//==============================================================================
void UserInterface::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // An outline is centred on its rectangle's edge, so the area shrinks by half the line, rounded
    // up, to keep the stroke inside the button.
    const auto t = (int) std::ceil (lineThickness / 2.0f);
    const juce::Rectangle<float> area ((float) t, (float) t,
                                       (float) juce::jmax (button.getWidth() - 2 * t, 0),
                                       (float) juce::jmax (button.getHeight() - 2 * t, 0));
    // A corner of half the height gives the button fully round ends.
    const auto corner = area.getHeight() / 2.0f;

    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (area, corner, lineThickness);

    // The toggled state takes precedence over hover and press, so a button that is on does not
    // change under the mouse. A button in none of these states keeps only its outline.
    if (button.getToggleState())
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    else if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
    else
        return;

    g.fillRoundedRectangle (area, corner);
}

void UserInterface::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // A disabled toggle is drawn at half opacity. Graphics::setOpacity would
    // only last until the next setColour, so each colour carries it.
    const auto opacity = button.isEnabled() ? 1.0f : 0.5f;
    const auto white = juce::Colours::white.withMultipliedAlpha (opacity);

    const auto bounds = button.getLocalBounds();
    const auto lt = lineThickness;
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    g.setColour (white);
    // drawRect takes whole pixels here, so a line thinner than one pixel gives no outline.
    const auto thickness = (int) lineThickness;
    if (thickness > 0)
        g.drawRect (bounds, thickness);

    if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A).withMultipliedAlpha (opacity));
        g.fillRect (bounds);
    }

    // The toggle is a vertical switch: the bar lies in the upper half when off and in the lower
    // half when on. With a line of 2 and a height of 40 the bar is 16 high and starts at 4 or at
    // 20.
    const auto barY = button.getToggleState() ? h / 2.0f : 2.0f * lt;
    const juce::Rectangle<float> bar (2.0f * lt, barY, w - 4.0f * lt, h / 2.0f - 2.0f * lt);

    g.setColour (white);
    // In a button too small for its margins the bar's size reaches zero or below, and it is left
    // out.
    if (! bar.isEmpty())
        g.fillRect (bar);
}

void UserInterface::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                       bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                       bool hasSubMenu, const juce::String& text,
                                       const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                       const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Skips to the middle so that the line is one pixel high and centred: of 11 rows, five are
        // removed and the sixth is filled.
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));

        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4C));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    const auto textColour = textColourToUse == nullptr ? findColour (juce::PopupMenu::textColourId)
                                                       : *textColourToUse;
    auto r = area.reduced (1);

    // An inactive item never gets the highlight. An active one under the mouse uses the
    // highlight's text colour even if the caller passed a colour of its own.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    // The side margin is a twentieth of the width, but at most 5: an item 60 wide gets 3 on each
    // side.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // Limits the font to what the row can hold: 26 pixels of height allow a font of 20, and a
    // larger one is reduced to that.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // This column is taken off whether or not there is an icon or a tick, so plain and ticked
    // items start their text at the same place. An icon takes precedence over the tick and adds
    // half a column of space after it.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        // A round marker instead of the framework's tick shape.
        const auto d = font.getHeight() * 0.25f;
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (iconArea.getCentre()));
    }

    if (hasSubMenu)
    {
        // The arrow is sized from the full menu font, not from the reduced one. Its strip is cut
        // from the right before the text is drawn, so the text ends before it.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto ax = (float) r.removeFromRight ((int) arrowH).getX();
        const auto cy = (float) r.getCentreY();

        juce::Path arrow;
        arrow.startNewSubPath (ax, cy - arrowH * 0.5f);
        arrow.lineTo (ax + arrowH * 0.6f, cy);
        arrow.lineTo (ax, cy + arrowH * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut uses a copy of the item's font at three quarters of its height, so it
        // follows any reduction made above. It shares the rectangle of the text and sits at its
        // right end.
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void UserInterface::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box)
{
    g.setColour (juce::Colours::white);

    // Same inset as for buttons, so that the outline is not cut off at the box's edge.
    const auto t = (int) std::ceil (lineThickness / 2.0f);
    const juce::Rectangle<float> area ((float) t, (float) t,
                                       (float) juce::jmax (box.getWidth() - 2 * t, 0),
                                       (float) juce::jmax (box.getHeight() - 2 * t, 0));
    g.drawRoundedRectangle (area, (float) height * 0.5f, lineThickness);

    // cx is the arrow's right end, half the height in from the box's right edge. For a box of 120
    // x 24, cx is 108 and cy 12: the arrow runs from 100 to 108 with its tip at 104, between 10.5
    // and 13.5 in height.
    const auto cx = (float) (width - height + height / 2);
    const auto cy = (float) (height / 2);
    const auto h = (float) height;

    juce::Path arrow;
    arrow.startNewSubPath (cx - h / 3.0f, cy - h / 16.0f);
    arrow.lineTo (cx - h / 6.0f, cy + h / 16.0f);
    arrow.lineTo (cx, cy - h / 16.0f);
    g.strokePath (arrow, juce::PathStrokeType (lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void UserInterface::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = box.getWidth();
    const auto h = box.getHeight();

    // Half the height stays free at either end for the rounded ends of the outline, and one pixel
    // above and below.
    label.setBounds (h / 2, 1, w - h, h - 2);
    label.setFont (getComboBoxFont (box));
    // Screen readers describe the box by its own description ("Presets" for
    // the preset box, "Instrument" for the instrument box).
    label.setDescription (box.getDescription());
}

void UserInterface::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width,
                                   int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                   bool isMouseOver, bool)
{
    // The background comes from this look-and-feel and ignores a colour set on the scroll bar
    // itself; the thumb colour below is asked of the bar, so there such a colour counts.
    g.fillAll (findColour (juce::ScrollBar::backgroundColourId));

    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                           : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height);

    auto colour = scrollbar.findColour (juce::ScrollBar::thumbColourId);
    if (isMouseOver)
    {
        // Moves each channel a fifth of the way to white: 155 becomes 175, 0 becomes 51 and 255
        // stays. Alpha is passed on unchanged.
        const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255.0 - 0.8 * (255.0 - c)); };
        colour = juce::Colour (lighten (colour.getRed()), lighten (colour.getGreen()), lighten (colour.getBlue()),
                               colour.getAlpha());
    }

    g.setColour (colour);
    // The thumb is drawn one pixel smaller on each side; the jmax keeps a very small thumb from
    // getting a negative size.
    g.fillRoundedRectangle ((float) thumb.getX() + 1.0f, (float) thumb.getY() + 1.0f,
                            (float) juce::jmax (thumb.getWidth() - 2, 0), (float) juce::jmax (thumb.getHeight() - 2, 0),
                            1.0f);
}

void UserInterface::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    // The icon's area is 6 smaller than the corner in both directions, so at 6 or less nothing
    // would remain to draw in. The icon is also null when its image could not be read.
    if (zoomIcon == nullptr || w <= 6 || h <= 6)
        return;

    // Leaves 5 pixels at the left and top but 1 at the right and bottom, which puts the icon close
    // to the window's corner: a width of 18 places it between 5 and 17.
    zoomIcon->drawWithin (g, juce::Rectangle<float> (5.0f, 5.0f, (float) (w - 6), (float) (h - 6)),
                          juce::RectanglePlacement::centred, 1.0f);
}
