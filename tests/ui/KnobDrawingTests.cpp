// The ordinary knob and the slot's pie knob, painted by the real sliders into
// images and probed where the drawing's geometry puts each part.

#include <gtest/gtest.h>

#include "support/ImageProbe.h"
#include "ui/AnimatedSlider.h"
#include "ui/UserInterface.h"

#include <optional>

using namespace juce;
using PlinkoraTest::closeTo;
using PlinkoraTest::hex;

namespace
{
// Over black, a translucent white becomes a grey whose channels equal its alpha, so halfWhite is
// about 0x80 and discFill about 0x21 in each channel. The probes need these blended results
// because the image holds the blend, not the translucent colour.
const Colour backdrop = Colours::black;
const Colour halfWhite = backdrop.overlaidWith (Colours::white.withAlpha ((uint8) 0x80));
const Colour discFill = backdrop.overlaidWith (Colours::white.withAlpha ((uint8) 0x21));
const Colour tickGrey (0xFF555555);

// A 100 x 100 knob: area (10, 10, 80, 80), radius 40, lineW 6, arcRadius 37,
// disc radius 27.75, ring 1 at 21.75 and ring 2 at 14.25, centre (50, 50).
constexpr int knobSize = 100;
// lineW scales with the knob, 6 at 100 pixels and 1.8 at 30, so these constants hold for knobSize
// alone. The arc's centre line lies half a lineW inside the radius: 40 - 3 = 37. If knobSize
// changes, the literals here and centre have to change with it.
constexpr float lineW = 6.0f;
constexpr float arcRadius = 37.0f;
constexpr float discRadius = 0.75f * arcRadius;
constexpr float ring1Radius = discRadius - lineW;
constexpr float ring2Radius = discRadius - 2.25f * lineW;
const Point<float> centre (50.0f, 50.0f);

enum class Knob { plain, animated };

// A probe needs either expected or paletteEntry. With both left out, the test would convert -1 to
// a huge size_t and index past the end of the palette.
struct Probe
{
    float radius;
    float proportion; // along the rotary range, 0 at its start
    std::optional<Colour> expected; // empty: the palette entry given below
    int paletteEntry = -1;
    const char* what;
};

struct KnobCase
{
    const char* name;
    Knob kind;
    double value; // range 0..1
    bool enabled;
    bool parentEnabled;
    // A pair holds a slot's source and the proportion where its ring ends; the ring starts at the
    // knob's value. Source 0 is an empty slot and source n takes palette entry n - 1, so { 3,
    // 0.75f } appears in entry 2.
    std::vector<std::pair<int, float>> modEnds;
    // Position of the live tick on the arc. The tick needs a filled slot: the case with two empty
    // slots gives 0.25 and still expects the plain value arc there.
    float liveProportion;
    std::vector<Probe> probes;
};

class KnobDrawing : public ::testing::TestWithParam<KnobCase>
{
};

// Returns the base type so that both kinds run through one test body, which gets back to
// AnimatedSlider by dynamic_cast.
std::unique_ptr<Slider> makeKnob (Knob kind)
{
    std::unique_ptr<Slider> knob;
    if (kind == Knob::animated)
        knob = std::make_unique<AnimatedSlider>();
    else
        knob = std::make_unique<Slider>();

    knob->setSliderStyle (Slider::RotaryHorizontalVerticalDrag);
    knob->setTextBoxStyle (Slider::NoTextBox, false, 0, 0);
    // With the range 0 to 1 and no skew, a value is also its proportion along the arc, so values,
    // ring ends and probes share one scale.
    knob->setRange (0.0, 1.0);
    knob->setBounds (0, 0, knobSize, knobSize);
    return knob;
}

float angleOf (const Slider& knob, float proportion)
{
    const auto params = knob.getRotaryParameters();
    return params.startAngleRadians + proportion * (params.endAngleRadians - params.startAngleRadians);
}
} // namespace

TEST_P (KnobDrawing, PartsSitWhereTheGeometryPutsThem)
{
    const auto& c = GetParam();
    UserInterface ui;
    ui.lineThickness = 2.0f;

    // Declared before the knob, so the knob is destroyed first and detaches itself from a parent
    // that still exists. ui precedes both because the knob refers to it without owning it.
    Component parent;
    parent.setSize (knobSize, knobSize);
    auto knob = makeKnob (c.kind);
    knob->setLookAndFeel (&ui);
    knob->setValue (c.value, dontSendNotification);
    knob->setEnabled (c.enabled);
    // Component::isEnabled is false as soon as a parent is disabled. The knob therefore has to be
    // a child of this component for parentEnabled to affect its drawing.
    parent.setEnabled (c.parentEnabled);
    parent.addAndMakeVisible (*knob);

    // The cast gives null for a plain knob, whose case then leaves modEnds and liveProportion
    // unused. Both must be set before the single paint below.
    if (auto* animated = dynamic_cast<AnimatedSlider*> (knob.get()))
    {
        animated->modEnds = c.modEnds;
        animated->liveProportion = c.liveProportion;
    }

    // The knob's own paint, as a window would call it.
    auto image = PlinkoraTest::paintOver (*knob, backdrop);

    for (auto& probe : c.probes)
    {
        const auto pixel = PlinkoraTest::polarPixel (centre, probe.radius, angleOf (*knob, probe.proportion));
        const auto expected = probe.expected.has_value() ? *probe.expected : ui.palette[(size_t) probe.paletteEntry];
        const auto actual = image.getPixelAt (pixel.x, pixel.y);
        // A mismatch does not end the test, so one run reports every wrong probe and still reaches
        // the call that detaches the look and feel.
        EXPECT_TRUE (closeTo (actual, expected, 4))
            << probe.what << " at " << pixel.toString() << ": " << hex (actual) << ", expected " << hex (expected)
            << "\n" << PlinkoraTest::sketch (image, backdrop);
    }

    // JUCE asserts if a LookAndFeel is destroyed while a component still uses it, so the knob lets
    // go of ui first.
    knob->setLookAndFeel (nullptr);
}

// Probes sit midway along a part or clearly past its end. With value 0.5 the value arc covers 0 to
// 0.5, so 0.25 is white and 0.75 shows the background arc. A ring ending at 0.8 covers 0.5 to 0.8:
// 0.65 is inside and 0.9 beyond. One ending at 0.2 runs backwards, so 0.35 is inside and 0.65 is
// not. For clamping, source 9 would be entry 8 and becomes 7, while source -2 would be entry -3
// and becomes 0.
INSTANTIATE_TEST_SUITE_P (
    OrdinaryKnob, KnobDrawing,
    ::testing::Values (
        KnobCase { "EnabledHasItsValueArc", Knob::plain, 0.5, true, true, {}, 0.0f,
                   { { arcRadius, 0.25f, Colours::white, -1, "value arc" },
                     { arcRadius, 0.75f, halfWhite, -1, "background arc beyond the value" },
                     { ring1Radius, 0.75f, discFill, -1, "disc without rings" },
                     { discRadius, 0.75f, Colours::white, -1, "disc outline" },
                     { discRadius / 2.0f, 0.5f, Colours::white, -1, "pointer" },
                     { arcRadius + lineW, 0.25f, backdrop, -1, "outside the arc" } } },
        KnobCase { "DisabledShowsNoValueArc", Knob::plain, 0.5, false, true, {}, 0.0f,
                   { { arcRadius, 0.25f, halfWhite, -1, "background arc only" },
                     { ring1Radius, 0.75f, discFill, -1, "disc" },
                     { discRadius / 2.0f, 0.5f, Colours::white, -1, "pointer" } } },
        KnobCase { "DisabledParentShowsNoValueArc", Knob::plain, 0.9, true, false, {}, 0.0f,
                   { { arcRadius, 0.5f, halfWhite, -1, "background arc only" },
                     { discRadius / 2.0f, 0.9f, Colours::white, -1, "pointer" } } },
        KnobCase { "EmptySlotsDrawNoRingsAndNoTick", Knob::animated, 0.5, true, true, { { 0, 0.5f }, { 0, 0.5f } }, 0.25f,
                   { { arcRadius, 0.25f, Colours::white, -1, "value arc where a tick would be" },
                     { ring1Radius, 0.75f, discFill, -1, "no first ring" },
                     { ring2Radius, 0.75f, discFill, -1, "no second ring" } } },
        KnobCase { "OnlyTheSecondSlotHasASource", Knob::animated, 0.5, true, true, { { 0, 0.5f }, { 3, 0.75f } }, 0.75f,
                   { { ring1Radius, 0.625f, discFill, -1, "first ring empty" },
                     { ring2Radius, 0.625f, std::nullopt, 2, "second ring at 0.75 arcRadius - 2.25 lineW" },
                     { ring2Radius + 0.75f * lineW, 0.625f, discFill, -1, "between the rings" },
                     { ring2Radius, 0.875f, discFill, -1, "second ring stops at its end" },
                     { arcRadius, 0.75f, tickGrey, -1, "live tick" } } },
        KnobCase { "TwoRingsUpAndDown", Knob::animated, 0.5, true, true, { { 1, 0.8f }, { 8, 0.2f } }, 0.5f,
                   { { ring1Radius, 0.65f, std::nullopt, 0, "first ring runs clockwise to its end" },
                     { ring1Radius, 0.35f, discFill, -1, "first ring not below the value" },
                     { ring2Radius, 0.35f, std::nullopt, 7, "second ring runs anticlockwise to its end" },
                     { ring2Radius, 0.65f, discFill, -1, "second ring not above the value" },
                     { ring1Radius, 0.9f, discFill, -1, "first ring stops at its end" },
                     { arcRadius, 0.5f, tickGrey, -1, "live tick over the value arc's end" },
                     { arcRadius, 0.4f, Colours::white, -1, "value arc beside the tick" } } },
        KnobCase { "SourcesOutsideThePaletteAreClamped", Knob::animated, 0.5, true, true, { { 9, 0.8f }, { -2, 0.8f } }, 0.0f,
                   { { ring1Radius, 0.65f, std::nullopt, 7, "source 9 takes the last entry" },
                     { ring2Radius, 0.65f, std::nullopt, 0, "a source below 1 takes entry 0" } } }),
    [] (const auto& info) { return std::string (info.param.name); });

// The steps share one knob and build on each other: the palette is cut to three entries, then
// emptied, then restored before the crowded knob is drawn. Moving a step means setting up its
// palette, bounds and modEnds again.
TEST (KnobDrawingLimits, ShortPaletteAndTinyOrEmptyKnobsDrawNothingWrong)
{
    UserInterface ui;
    AnimatedSlider knob;
    knob.setSliderStyle (Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (Slider::NoTextBox, false, 0, 0);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5);
    knob.setLookAndFeel (&ui);
    // Sources 8 and 5 ask for entries 7 and 4, both past the end once three entries are left. The
    // rings run from 0.5 to 0.8, so the probe at 0.65 is halfway along them.
    knob.modEnds = { { 8, 0.8f }, { 5, 0.8f } };

    // A palette shorter than the source index: the last colour is used.
    ui.palette.resize (3);
    knob.setBounds (0, 0, knobSize, knobSize);
    auto image = PlinkoraTest::paintOver (knob, backdrop);
    const auto ringPixel = PlinkoraTest::polarPixel (centre, ring1Radius, angleOf (knob, 0.65f));
    EXPECT_TRUE (closeTo (image.getPixelAt (ringPixel.x, ringPixel.y), ui.palette[2], 4))
        << hex (image.getPixelAt (ringPixel.x, ringPixel.y));

    // No palette at all: the rings are left out, the rest is drawn.
    ui.palette.clear();
    image = PlinkoraTest::paintOver (knob, backdrop);
    // ringPixel can be reused because neither the bounds nor the rotary range has changed. Seeing
    // the disc fill there shows that the ring is gone and the disc is not.
    EXPECT_TRUE (closeTo (image.getPixelAt (ringPixel.x, ringPixel.y), discFill, 4));
    const auto arcPixel = PlinkoraTest::polarPixel (centre, arcRadius, angleOf (knob, 0.25f));
    EXPECT_TRUE (closeTo (image.getPixelAt (arcPixel.x, arcPixel.y), Colours::white, 4));

    // Many slots on a small knob (30 x 30: lineW 1.8, disc radius 8.325):
    // only rings 1 to 3 have a positive radius. The others are left out, not
    // drawn mirrored through the centre.
    ui.palette = UserInterface().palette;
    knob.setBounds (0, 0, 30, 30);
    // Ring 1 lies one lineW inside the disc radius and each further ring 1.25 lineW deeper: 8.325
    // - 1.8 = 6.525, then 4.275 and 2.025. A fourth would be at -0.225.
    knob.modEnds.assign (3, { 4, 0.9f });
    const auto fitting = PlinkoraTest::paintOver (knob, backdrop);
    knob.modEnds.assign (40, { 4, 0.9f });
    const auto crowded = PlinkoraTest::paintOver (knob, backdrop);

    // The comparison is exact: the 37 additional slots must not change a single pixel.
    int differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            differing += fitting.getPixelAt (x, y) != crowded.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0) << PlinkoraTest::sketch (crowded, backdrop);
    // Guards against both images being equal merely because no ring was drawn. Source 4 takes
    // entry 3, and the wide tolerance admits pixels that antialiasing has blended on such thin
    // rings.
    EXPECT_GT (PlinkoraTest::countPixels (crowded, crowded.getBounds(), [&] (Colour c) { return closeTo (c, ui.palette[3], 30); }), 0);

    // Zero and negative areas draw nothing at all.
    for (auto size : { Point<int> (0, 0), Point<int> (0, 50), Point<int> (50, -4), Point<int> (-10, -10) })
    {
        // Calls the drawing method directly, since Component::setBounds turns negative sizes into
        // zero and they would never arrive through the knob's own paint.
        auto drawn = PlinkoraTest::drawOver (60, 60, backdrop, [&] (Graphics& g) {
            ui.drawRotarySlider (g, 5, 5, size.x, size.y, 0.5f, 1.2f * MathConstants<float>::pi,
                                 2.8f * MathConstants<float>::pi, knob);
        });
        EXPECT_EQ (PlinkoraTest::countDiffering (drawn, backdrop, 0), 0) << size.toString();
    }

    knob.setLookAndFeel (nullptr);
}

//==============================================================================
namespace
{
// Quadrant q covers q * 90 to (q + 1) * 90 degrees, so index 0 is twelve to three o'clock and
// index 3 is nine to twelve.
struct PieCase
{
    const char* name;
    double amount; // -100..100
    // Quadrants, clockwise from twelve o'clock: filled or not.
    bool quadrants[4];
};

class PieDrawing : public ::testing::TestWithParam<PieCase>
{
};
} // namespace

TEST_P (PieDrawing, FillsTheQuadrantsOfItsAmount)
{
    const auto& c = GetParam();
    UserInterface ui;
    ui.lineThickness = 2.0f;
    const auto colour = ui.palette[4];

    // A slot's amount knob: 40 x 40, so area (4, 4, 32, 32), radius 16.
    Slider pie (Slider::RotaryVerticalDrag, Slider::NoTextBox);
    // This property is what tells the pie from an ordinary rotary slider, so it has to be set
    // before painting.
    pie.getProperties().set ("Type", "Modulation");
    pie.setRange (-100.0, 100.0);
    pie.setValue (c.amount, dontSendNotification);
    pie.setColour (Slider::thumbColourId, colour);
    pie.setLookAndFeel (&ui);
    pie.setBounds (0, 0, 40, 40);

    auto image = PlinkoraTest::paintOver (pie, backdrop);
    const Point<float> pieCentre (20.0f, 20.0f);
    const auto quarter = MathConstants<float>::halfPi;

    for (int q = 0; q < 4; ++q)
    {
        // Probes the middle of the quadrant, at 45, 135, 225 and 315 degrees, away from the
        // borders between quadrants. At 9 pixels out it is also well inside the outline at 16.
        const auto pixel = PlinkoraTest::polarPixel (pieCentre, 9.0f, quarter * ((float) q + 0.5f));
        const auto expected = c.quadrants[q] ? colour : backdrop;
        EXPECT_TRUE (closeTo (image.getPixelAt (pixel.x, pixel.y), expected, 4))
            << "quadrant " << q << ": " << hex (image.getPixelAt (pixel.x, pixel.y))
            << "\n" << PlinkoraTest::sketch (image, backdrop);

        // The outline circle is drawn whatever the amount.
        const auto edge = PlinkoraTest::polarPixel (pieCentre, 16.0f, quarter * ((float) q + 0.5f));
        // Only a clear difference from the backdrop is required, so the outline's exact colour is
        // left open.
        EXPECT_FALSE (closeTo (image.getPixelAt (edge.x, edge.y), backdrop, 40)) << "outline in quadrant " << q;
    }

    // Nothing beyond the outline.
    EXPECT_TRUE (closeTo (image.getPixelAt (1, 1), backdrop, 0));
    // This point is 19 pixels above the centre, beyond the radius of 16.
    EXPECT_TRUE (closeTo (image.getPixelAt (20, 1), backdrop, 0));
    pie.setLookAndFeel (nullptr);
}

// An amount of 50 fills a quarter turn from twelve o'clock, clockwise if positive and
// anticlockwise if negative. So 100 reaches 180 degrees and fills quadrants 0 and 1, while -100
// fills 3 and 2.
INSTANTIATE_TEST_SUITE_P (ModulationKnob, PieDrawing,
                          ::testing::Values (PieCase { "AmountZeroShowsOnlyTheOutline", 0.0, { false, false, false, false } },
                                             PieCase { "PlusFiftyTwelveToThree", 50.0, { true, false, false, false } },
                                             PieCase { "MinusFiftyNineToTwelve", -50.0, { false, false, false, true } },
                                             PieCase { "PlusHundredTheRightHalf", 100.0, { true, true, false, false } },
                                             PieCase { "MinusHundredTheLeftHalf", -100.0, { false, false, true, true } }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (PieDrawingLimits, ZeroAreaDrawsNothing)
{
    UserInterface ui;
    Slider pie (Slider::RotaryVerticalDrag, Slider::NoTextBox);
    pie.getProperties().set ("Type", "Modulation");
    pie.setRange (-100.0, 100.0);
    // In the range -100 to 100 this is proportion (50 + 100) / 200 = 0.75, the position passed to
    // drawRotarySlider below. The amount is not zero, so an empty image must come from the empty
    // area.
    pie.setValue (50.0);
    pie.setColour (Slider::thumbColourId, ui.palette[0]);

    for (auto size : { Point<int> (0, 0), Point<int> (40, 0), Point<int> (0, 40) })
    {
        pie.setSize (size.x, size.y);
        auto drawn = PlinkoraTest::drawOver (50, 50, backdrop, [&] (Graphics& g) {
            ui.drawRotarySlider (g, 0, 0, size.x, size.y, 0.75f, 0.0f, MathConstants<float>::twoPi, pie);
        });
        EXPECT_EQ (PlinkoraTest::countDiffering (drawn, backdrop, 0), 0) << size.toString();
    }
}
