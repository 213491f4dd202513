#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The plug-in's look-and-feel: white line art on dark backgrounds, the
    embedded Kavivanar typeface at one height for every text, one blue accent
    and the eight modulation-source colours.

    Editors hold it through a juce::SharedResourcePointer, so every editor in
    the process shares one instance, and install it as the framework default so
    that it also draws menus, dialogs, value bubbles and the keyboard.

    A slider's component property "Type" selects a special drawing: "Modulation"
    draws a slot's amount knob as a pie in its thumb colour, "Meter" draws a
    MeterSlider as level rows under its thumb. An AnimatedSlider gets one
    modulation ring per slot and the live-value tick. */
class UserInterface : public juce::LookAndFeel_V4
{
public:
    /** The component property of a slider that selects a special drawing. */
    static constexpr const char* typeProperty = "Type";
    /** "Type" value of a modulation slot's amount knob. */
    static constexpr const char* modulationType = "Modulation";
    /** "Type" value of the gain meter. */
    static constexpr const char* meterType = "Meter";

    /** The accent blue of menus, bubbles and the keyboard's note circles. */
    static constexpr juce::uint32 accentArgb = 0xFF1C75BC;

    UserInterface();
    ~UserInterface() override;

    //==============================================================================
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;

    /** The embedded typeface for every font, whatever its name or style; the
        framework's own typeface when the embedded one could not be made. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** A plain font of height fontHeight, whatever the button's height. */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColourToUse) override;

    juce::Font getPopupMenuFont() override;

    /** The parent component set in the options, or null: a menu shown with a
        parent component opens inside it. */
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** Lays out the box's text label and gives it the box's own
        accessibility description. */
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    //==============================================================================
    /** Makes a typeface from TrueType data; empty when the data holds no
        usable font (the framework returns a nameless typeface then). */
    static juce::Typeface::Ptr createTypeface (const void* data, size_t size);

    /** Installs this look-and-feel as the framework default and tells the
        given component tree, which may already hold children that read their
        colours and fonts when they were made. Fonts resolved before are
        forgotten, so every text picks up the embedded typeface. */
    void installAsDefault (juce::Component& root);

    //==============================================================================
    /** The embedded Kavivanar Regular typeface; empty when it could not be made. */
    juce::Typeface::Ptr typeface;
    /** Height of every font handed out, in pixels; written by the editor's layout. */
    float fontHeight = 14.0f;
    /** Outline and stroke width of the drawings, in pixels; written by the editor's layout. */
    float lineThickness = 2.0f;
    /** The corner resizer's icon; empty when the image could not be parsed. */
    std::unique_ptr<juce::Drawable> zoomIcon;
    /** The modulation-source colours: entry s - 1 belongs to source index s (1..8). */
    std::vector<juce::Colour> palette;

private:
    juce::Font plainFont() const;

    /** The palette colour of a source index, clamped into the palette. False
        when the palette is empty. */
    bool paletteColour (int sourceIndex, juce::Colour& colour) const;

    void drawModulationPie (juce::Graphics&, float sliderPos, juce::Slider&);
    void drawKnob (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                   float rotaryStartAngle, float rotaryEndAngle, juce::Slider&);
    void drawMeter (juce::Graphics&, int x, int y, int width, int height, float sliderPos, juce::Slider&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserInterface)
};
