// Buttons, toggle buttons, menu items, combo boxes, scroll bars and the corner
// resizer as the look-and-feel draws them, probed where their geometry puts
// each part.

#include <gtest/gtest.h>

#include "support/ImageProbe.h"
#include "ui/MeterSlider.h"
#include "ui/UserInterface.h"

using namespace juce;
using PlinkoraTest::closeTo;
using PlinkoraTest::hex;

namespace
{
const Colour black = Colours::black;

// What white at this alpha looks like once composited: over black, alpha 0x1A gives grey 26 and
// 0x80 gives grey 128.
Colour whiteAt (uint8 alpha, Colour backdrop = black)
{
    return backdrop.overlaidWith (Colours::white.withAlpha (alpha));
}

struct PixelProbe
{
    Point<int> at;
    Colour expected;
    const char* what;
};

// Checks every probe even after one has failed, so a single run shows all the wrong parts.
// Expected colours must already be composited, as `backdrop` goes only to the sketch in the
// failure message and plays no part in the comparison.
void expectPixels (const Image& image, const std::vector<PixelProbe>& probes, const std::string& context,
                   Colour backdrop = black, int tolerance = 3)
{
    for (auto& p : probes)
    {
        const auto actual = image.getPixelAt (p.at.x, p.at.y);
        EXPECT_TRUE (closeTo (actual, p.expected, tolerance))
            << context << ": " << p.what << " at " << p.at.toString() << " is " << hex (actual) << ", expected "
            << hex (p.expected) << "\n" << PlinkoraTest::sketch (image, backdrop);
    }
}
} // namespace

TEST (ButtonDrawing, OutlineAlwaysAndAFillOnlyWhenOnHighlightedOrDown)
{
    // Being on decides the fill before the mouse does: on and highlighted stays at 0x33 and does
    // not add 0x1A. Over black the fills are grey 0, 26 and 51, far enough apart for the default
    // tolerance of 3 to tell them apart.
    const struct { const char* name; bool toggled, highlighted, down; uint8 fillAlpha; } cases[] = {
        { "idle", false, false, false, 0x00 },
        { "highlighted", false, true, false, 0x1A },
        { "down", false, false, true, 0x1A },
        { "on", true, false, false, 0x33 },
        { "on and highlighted", true, true, false, 0x33 },
    };

    UserInterface ui;
    ui.lineThickness = 2.0f;

    // 100 x 30 with lineThickness 2: t = 1, area (1, 1, 98, 28), corner 14.
    TextButton button;
    button.setBounds (0, 0, 100, 30);

    for (auto& c : cases)
    {
        button.setToggleState (c.toggled, dontSendNotification);
        auto image = PlinkoraTest::drawOver (100, 30, black, [&] (Graphics& g) {
            ui.drawButtonBackground (g, button, Colours::red, c.highlighted, c.down);
        });

        // The area's edges lie at y 1 and y 1 + 28 = 29. A 2 pixel line centred on them fills rows
        // 0 to 1 and 28 to 29, so rows 1 and 28 are solid white with no antialiasing.
        expectPixels (image, { { { 50, 1 }, Colours::white, "top outline" },
                               { { 50, 28 }, Colours::white, "bottom outline" },
                               { { 50, 15 }, whiteAt (c.fillAlpha), "inside" },
                               { { 0, 0 }, black, "corner outside the rounding" } },
                      c.name);
        // White and grey have equal red and blue, so a pixel with clearly more red than blue could
        // only come from the red passed in as the background colour.
        EXPECT_EQ (PlinkoraTest::countPixels (image, image.getBounds(), [] (Colour p) { return p.getRed() > p.getBlue() + 10; }), 0)
            << c.name << ": the background colour argument is not used";
    }
}

TEST (ToggleButtonDrawing, BarSitsUpWhenOffAndDownWhenOn)
{
    const struct { const char* name; bool on; bool enabled; float lineThickness; bool highlighted; } cases[] = {
        { "off", false, true, 2.0f, false },
        { "on", true, true, 2.0f, false },
        { "disabled on", true, false, 2.0f, false },
        { "highlighted off", false, true, 2.0f, true },
        { "thin line has no outline", false, true, 0.6f, false },
    };

    for (auto& c : cases)
    {
        // Made anew for each case because the line thickness differs, and declared before the
        // toggle so that it outlives the component using it.
        UserInterface ui;
        ui.lineThickness = c.lineThickness;

        // 60 x 40: the bar is (2 lt, 2 lt or 20, 60 - 4 lt, 20 - 2 lt).
        ToggleButton toggle;
        toggle.setLookAndFeel (&ui);
        toggle.setBounds (0, 0, 60, 40);
        toggle.setToggleState (c.on, dontSendNotification);
        toggle.setEnabled (c.enabled);

        auto image = PlinkoraTest::drawOver (60, 40, black, [&] (Graphics& g) {
            ui.drawToggleButton (g, toggle, c.highlighted, false);
        });

        // Disabling halves the alpha of both the bar and the outline, so one colour serves for
        // both: grey 128 over black.
        const auto white = c.enabled ? Colours::white : whiteAt (0x80);
        const auto background = c.highlighted ? whiteAt (0x1A) : black;
        const auto lt = c.lineThickness;
        // With lt = 2 the bar covers y 4 to 20 when off, middle 4 + 16 / 2 = 12, and y 20 to 36
        // when on, where 30 is well inside. With lt = 0.6 the middle is 1.2 + 18.8 / 2 = 10.6, cut
        // to row 10.
        const auto barMid = c.on ? 30 : (int) (2 * lt + (20 - 2 * lt) / 2);
        const auto otherMid = c.on ? 10 : 32;

        // The outline depends on the whole part of the thickness: 2.0 gives 2 and a white edge,
        // while 0.6 gives 0 and leaves the plain background there.
        expectPixels (image, { { { 30, barMid }, white, "bar" },
                               { { 30, otherMid }, background, "the other half" },
                               { { 0, 20 }, (int) lt > 0 ? white : background, "left outline" },
                               { { 30, 39 }, (int) lt > 0 ? white : background, "bottom outline" } },
                      c.name);
        toggle.setLookAndFeel (nullptr);
    }
}

TEST (PopupMenuItemDrawing, TickedItemsGetARoundMarkerAndSeparatorsAThinLine)
{
    UserInterface ui;
    ui.fontHeight = 14.0f;
    const Colour accent (0xFF1C75BC);
    // Used both as the backdrop and as the marker's colour on a highlighted row, where the accent
    // fills the item and the two colours swap places.
    const auto menuWhite = Colours::white;

    // 200 x 24: r = (6, 1, 188, 22) after the reductions, icon area 17 wide
    // from x 6, marker 3.5 across at (14.5, 12).
    const struct { const char* name; bool ticked, highlighted, active; Colour marker, beside; } cases[] = {
        { "ticked", true, false, true, accent, menuWhite },
        { "not ticked", false, false, true, menuWhite, menuWhite },
        { "ticked and highlighted", true, true, true, menuWhite, accent },
        { "ticked inactive", true, false, false, menuWhite.overlaidWith (accent.withMultipliedAlpha (0.5f)), menuWhite },
    };

    for (auto& c : cases)
    {
        auto image = PlinkoraTest::drawOver (200, 24, menuWhite, [&] (Graphics& g) {
            ui.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, c.active, c.highlighted, c.ticked, false, {}, {}, nullptr, nullptr);
        });
        // The marker spans x 12.75 to 16.25 and y 10.25 to 13.75, so pixel (14, 11) lies wholly
        // inside it. Pixel (20, 11) is past the marker but still inside the item, so it shows the
        // row's own fill. The corner (0, 0) is outside r and must keep the backdrop even when the
        // row is highlighted.
        expectPixels (image, { { { 14, 11 }, c.marker, "marker centre" },
                               { { 20, 11 }, c.beside, "beside the marker" },
                               { { 0, 0 }, menuWhite, "outside the item" } },
                      c.name, menuWhite, 6);
    }

    // A separator: one row of the text colour at alpha 0x4C, the rest untouched.
    auto separator = PlinkoraTest::drawOver (200, 10, menuWhite, [&] (Graphics& g) {
        ui.drawPopupMenuItem (g, { 0, 0, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });
    // For a height of 10 this is 4.5, which roundToInt takes to the even neighbour, row 4.
    const auto lineY = roundToInt (10.0f * 0.5f - 0.5f);
    const auto line = menuWhite.overlaidWith (accent.withAlpha ((uint8) 0x4C));
    expectPixels (separator, { { { 100, lineY }, line, "line" },
                               { { 4, lineY }, menuWhite, "5 pixels in from the left" },
                               { { 195, lineY }, menuWhite, "5 pixels in from the right" } },
                  "separator", menuWhite, 2);
    // One row, 200 pixels less 5 at each end, makes 190. An exact count also rules out a second
    // row or a blurred line, which the three probes alone would not notice.
    EXPECT_EQ (PlinkoraTest::countDiffering (separator, menuWhite, 2), 190);

    // A sub-menu arrow at the right-hand end.
    auto withArrow = PlinkoraTest::drawOver (200, 24, menuWhite, [&] (Graphics& g) {
        ui.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, false, true, {}, {}, nullptr, nullptr);
    });
    // The arrow's size follows the menu font's ascent, so its place is worked out from the font
    // instead of being fixed. It ends at 194, the right edge of r (6 + 188).
    const auto arrowH = 0.6f * ui.getPopupMenuFont().getAscent();
    const auto arrowX = 194 - (int) arrowH;
    // The wide tolerance of 40 lets partly covered edge pixels count as accent, since a thin
    // slanted line may have few fully covered ones.
    EXPECT_GT (PlinkoraTest::countPixels (withArrow, { arrowX - 1, 0, (int) arrowH + 2, 24 },
                                          [&] (Colour p) { return closeTo (p, accent, 40); }), 3);
    // Changed pixels in the whole image less those in the arrow's strip, which reaches 2 pixels
    // past the arrow on either side. Both counts use tolerance 2, so the difference is exactly
    // what was drawn elsewhere; an unticked item with no text should leave 0.
    EXPECT_EQ (PlinkoraTest::countDiffering (withArrow, menuWhite, 2)
                   - PlinkoraTest::countPixels (withArrow, { arrowX - 2, 0, (int) arrowH + 4, 24 },
                                                [&] (Colour p) { return ! closeTo (p, menuWhite, 2); }),
               0) << "nothing but the arrow";
}

TEST (ComboBoxDrawing, RoundedOutlineAndAVArrow)
{
    UserInterface ui;
    ui.lineThickness = 2.0f;
    ComboBox box;
    box.setBounds (0, 0, 200, 30);

    // The button rectangle is passed as zeros, so the arrow's expected place follows from the 200
    // x 30 size alone. Its arms fall 0.75 per pixel: at x 178.5 the left arm is at 13.125 + 3.5 x
    // 0.75 = 15.75, in row 15, and the point at 16.875 is in row 16. These pixels are only partly
    // covered, hence the tolerance of 40.
    auto image = PlinkoraTest::drawOver (200, 30, black, [&] (Graphics& g) {
        ui.drawComboBox (g, 200, 30, false, 0, 0, 0, 0, box);
    });

    // Arrow: cx 185, cy 15; (175, 13.125) -> (180, 16.875) -> (185, 13.125).
    expectPixels (image, { { { 100, 1 }, Colours::white, "top outline" },
                           { { 100, 28 }, Colours::white, "bottom outline" },
                           { { 100, 15 }, black, "inside" },
                           { { 180, 16 }, Colours::white, "arrow's point" },
                           { { 178, 15 }, Colours::white, "arrow's left arm" },
                           { { 180, 11 }, black, "inside the V" },
                           { { 180, 20 }, black, "below the V" } },
                  "combo box", black, 40);
}

TEST (ComboBoxDrawing, TextLabelIsPlacedWithTheFontAndDescribedAsItsBox)
{
    UserInterface ui;
    ui.fontHeight = 17.0f;

    struct Case
    {
        const char* name;
        const char* description;
    };

    for (const auto& c : { Case { "preset box", "Presets" }, Case { "instrument box", "Instrument" } })
    {
        const auto* name = c.name;
        ComboBox box (name);
        box.setDescription (c.description);
        // Setting the look-and-feel makes the combo box create its label anew through it, and
        // setBounds then places that label. The label must therefore be looked up after both
        // calls, as an earlier pointer would be to a replaced child.
        box.setLookAndFeel (&ui);
        box.setBounds (0, 0, 200, 30);

        Label* label = nullptr;
        // The combo box gives no access to its label, so it is found by type among the children.
        for (auto* child : box.getChildren())
            if (auto* l = dynamic_cast<Label*> (child))
                label = l;

        ASSERT_NE (label, nullptr);
        // Inset by 15 at each side and 1 at top and bottom: 200 - 30 = 170 wide, 30 - 2 = 28 high.
        EXPECT_EQ (label->getBounds(), Rectangle<int> (15, 1, 170, 28)) << name;
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 17.0f) << name;
        EXPECT_EQ (label->getDescription(), c.description) << name;
        box.setLookAndFeel (nullptr);
    }
}

TEST (ScrollBarDrawing, OwnBackgroundAndAThumbThatLightensUnderTheMouse)
{
    UserInterface ui;
    const Colour background (0xFF1A1C27);
    const Colour thumb (0xFF404040);

    // Stays a vertical bar in every case; the horizontal one is drawn by passing false for the
    // orientation argument and swapping width and height.
    ScrollBar bar (true);
    bar.setColour (ScrollBar::backgroundColourId, Colours::red); // not consulted
    bar.setColour (ScrollBar::thumbColourId, thumb);
    bar.setBounds (0, 0, 12, 100);

    // Lightened: 255 - 0.8 x (255 - 0x40) = 102.2, whole part 102.
    const struct { bool vertical, over; Rectangle<int> thumbArea; Colour thumbColour; } cases[] = {
        { true, false, { 1, 21, 10, 38 }, thumb },
        { true, true, { 1, 21, 10, 38 }, Colour (102, 102, 102) },
        { false, false, { 21, 1, 38, 10 }, thumb },
    };

    for (auto& c : cases)
    {
        const auto w = c.vertical ? 12 : 100;
        const auto h = c.vertical ? 100 : 12;
        auto image = PlinkoraTest::drawOver (w, h, black, [&] (Graphics& g) {
            // The thumb starts at 20 and is 40 long. A margin of one pixel all round leaves 21 to
            // 58 along the bar and 1 to 10 across it, which is the thumbArea of the cases.
            ui.drawScrollbar (g, bar, 0, 0, w, h, c.vertical, 20, 40, c.over, false);
        });

        const auto inside = c.thumbArea.reduced (2).getCentre();
        // Position 19 lies just before the thumb's range. Position 40 is halfway along it but at 0
        // across, so it shows background only if the margin is kept at the sides as well.
        expectPixels (image, { { { 0, 0 }, background, "background" },
                               { { w - 1, h - 1 }, background, "background at the far end" },
                               { inside, c.thumbColour, "thumb" },
                               { c.vertical ? Point<int> (5, 19) : Point<int> (19, 5), background, "before the thumb" },
                               { c.vertical ? Point<int> (0, 40) : Point<int> (40, 0), background, "the thumb's one-pixel margin" } },
                      c.vertical ? "vertical" : "horizontal", black, 2);
    }
}

TEST (CornerResizerDrawing, ZoomIconInsideItsMarginsAndNothingWithoutIt)
{
    UserInterface ui;
    // Captures `ui` by reference, so the second call sees the icon removed.
    auto drawResizer = [&] {
        return PlinkoraTest::drawOver (24, 24, black, [&] (Graphics& g) { ui.drawCornerResizer (g, 24, 24, true, true); });
    };

    auto image = drawResizer();
    const auto inside = PlinkoraTest::countPixels (image, { 5, 5, 18, 18 }, [] (Colour c) { return ! closeTo (c, black, 8); });
    EXPECT_GT (inside, 10) << PlinkoraTest::sketch (image, black);
    // The counts inside and over the whole image use the same tolerance, so they agree only if no
    // pixel outside the margins changed.
    EXPECT_EQ (PlinkoraTest::countDiffering (image, black, 8), inside) << "the icon stays inside (5, 5, w - 6, h - 6)";

    ui.zoomIcon.reset();
    // Tolerance 0: without an icon not even a faint mark may remain.
    EXPECT_EQ (PlinkoraTest::countDiffering (drawResizer(), black, 0), 0);
}

TEST (LinearSliderDrawing, OrdinaryStylesAndBarsDrawAsTheFramework)
{
    // Styles and "Type" values that must not set off custom drawing, including a MeterSlider typed
    // "Meter" whose bar style still gets the framework's look.
    const struct { const char* name; Slider::SliderStyle style; const char* type; bool meterSlider; } cases[] = {
        { "horizontal", Slider::LinearHorizontal, nullptr, false },
        { "vertical, another type", Slider::LinearVertical, "Other", false },
        { "two values", Slider::TwoValueHorizontal, nullptr, false },
        { "three values", Slider::ThreeValueVertical, nullptr, false },
        { "bar of a meter slider", Slider::LinearBar, "Meter", true },
        { "vertical bar", Slider::LinearBarVertical, "Modulation", false },
    };

    UserInterface ui;

    // The framework's look-and-feel with the same colour table: a bar's
    // outline is the slider's text-box outline colour, which the table clears.
    LookAndFeel_V4 framework;
    for (auto id : { Slider::textBoxBackgroundColourId, Slider::textBoxHighlightColourId, Slider::textBoxOutlineColourId })
        framework.setColour (id, ui.findColour (id));

    for (auto& c : cases)
    {
        std::unique_ptr<Slider> slider;
        if (c.meterSlider)
            slider = std::make_unique<MeterSlider>();
        else
            slider = std::make_unique<Slider>();

        slider->setSliderStyle (c.style);
        slider->setTextBoxStyle (Slider::NoTextBox, false, 0, 0);
        if (c.type != nullptr)
            slider->getProperties().set ("Type", c.type);
        slider->setRange (0.0, 10.0);
        // JUCE accepts minimum and maximum values only for two- and three-value styles.
        if (slider->isTwoValue() || slider->isThreeValue())
        {
            slider->setMinValue (2.0, dontSendNotification);
            slider->setMaxValue (8.0, dontSendNotification);
        }
        slider->setValue (6.0, dontSendNotification);
        slider->setBounds (0, 0, 120, 120);

        // The same slider is painted under both look-and-feels, so its value, range and size
        // cannot account for a difference.
        slider->setLookAndFeel (&framework);
        const auto expected = PlinkoraTest::paintOver (*slider, black);
        slider->setLookAndFeel (&ui);
        const auto actual = PlinkoraTest::paintOver (*slider, black);
        slider->setLookAndFeel (nullptr);

        int differing = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                differing += expected.getPixelAt (x, y) != actual.getPixelAt (x, y) ? 1 : 0;

        // Guards the comparison below: two blank images would match as well, so the framework must
        // first be seen to draw something.
        EXPECT_GT (PlinkoraTest::countDiffering (expected, black, 0), 50) << c.name << ": the framework draws it";
        EXPECT_EQ (differing, 0) << c.name;
    }
}
