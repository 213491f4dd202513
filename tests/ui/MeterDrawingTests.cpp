// The gain meter: level rows under the thumb, painted by a real MeterSlider
// and compared pixel by pixel with the rows its geometry fixes.

#include <gtest/gtest.h>

#include "support/ImageProbe.h"
#include "ui/MeterSlider.h"
#include "ui/UserInterface.h"

#include <cmath>
#include <limits>

using namespace juce;
using PlinkoraTest::closeTo;
using PlinkoraTest::hex;

namespace
{
// The rows and the thumb are told apart by colour: an empty row blends to a grey of about 0x80
// over black, the thumb is 0x55.
const Colour backdrop = Colours::black;
const Colour emptyRow = backdrop.overlaidWith (Colours::white.withAlpha ((uint8) 0x80));
const Colour thumbGrey (0xFF555555);
constexpr float notALevel = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

/** The gain meter as the editor sets it up, on the gain parameter's range. */
struct GainMeter
{
    GainMeter (int width, int height)
    {
        meter.setSliderStyle (Slider::LinearHorizontal);
        meter.setTextBoxStyle (Slider::NoTextBox, false, 0, 0);
        // The last argument is the skew, so a level's proportion is ((level + 80) / 86) cubed. For
        // 0 dB that is about 0.805, not the 0.93 of a linear range.
        meter.setNormalisableRange ({ -80.0, 6.0, 0.1, 3.0 });
        // The minimum puts the thumb at the left end, which leaves the rows to its right
        // uncovered.
        meter.setValue (-80.0, dontSendNotification);
        meter.setLookAndFeel (&ui);
        meter.setBounds (0, 0, width, height);
        // The meter gets pointers, not values, so a test can change left and right after
        // construction and the next paint shows it.
        meter.meters = { &left, &right };
    }

    ~GainMeter() { meter.setLookAndFeel (nullptr); }

    // Members are destroyed in reverse order, so the meter goes before the levels it points to and
    // before the look and feel. Keep meter last.
    UserInterface ui;
    // -100 lies below the range minimum of -80, so a row that a test does not set stays empty.
    std::atomic<float> left { -100.0f }, right { -100.0f };
    MeterSlider meter;
};

struct LevelCase
{
    const char* name;
    float left, right;
};

class MeterRows : public ::testing::TestWithParam<LevelCase>
{
};
} // namespace

// Works out each pixel's colour from the row geometry and the meter's own getPositionOfValue, so
// the skewed scale is not repeated here.
TEST_P (MeterRows, EveryPixelRightOfTheThumbIsWhereTheRowsPutIt)
{
    const auto& c = GetParam();

    // Height 17 with two rows: rows 6 pixels high at y 0 and 10.
    GainMeter rig (200, 17);
    rig.left = c.left;
    rig.right = c.right;
    auto& meter = rig.meter;

    auto image = PlinkoraTest::paintOver (meter, backdrop);

    const int rowTops[] = { 0, 10 };
    const float levels[] = { c.left, c.right };
    const auto sliderStart = 8; // the thumb radius, min (12, 17 / 2)
    const auto sliderEnd = 200 - 8;
    const auto zeroPos = (int) meter.getPositionOfValue (0.0);

    int mismatches = 0;
    std::string first;

    // The thumb sits at the range minimum (x = 8, 8 wide); everything right of it is rows or gaps.
    for (int y = 0; y < 17; ++y)
    {
        // The thumb reaches from x 4 to 12; starting at 14 keeps its antialiased edge out of the
        // comparison. Columns from 192 on are included and must show the backdrop.
        for (int x = 14; x < 200; ++x)
        {
            Colour expected = backdrop;

            for (int row = 0; row < 2; ++row)
            {
                if (y < rowTops[row] || y >= rowTops[row] + 6 || x < sliderStart || x >= sliderEnd)
                    continue;

                const auto level = levels[row];
                // NaN is handled first because jlimit would pass it through and converting it to
                // int is undefined. Placing it at the start makes the whole row empty. Infinities
                // need no such case, as jlimit brings them to -80 or 6.
                const auto levelPos = std::isnan (level) ? sliderStart
                                                         : (int) meter.getPositionOfValue (jlimit (-80.0, 6.0, (double) level));
                // The order of the tests matters: pixels at or beyond the level are empty even
                // above 0 dB, and red is left for the stretch from 0 dB up to the level.
                if (x >= levelPos)
                    expected = emptyRow;
                else if (level > 0.0f && x >= zeroPos)
                    expected = Colours::red;
                else
                    expected = Colours::white;
            }

            const auto actual = image.getPixelAt (x, y);
            // The counter advances only on a mismatch, because && skips the increment otherwise.
            // The message thus describes the first wrong pixel while the total keeps counting.
            if (! closeTo (actual, expected, 1) && mismatches++ == 0)
                first = "first at (" + std::to_string (x) + ", " + std::to_string (y) + "): " + hex (actual)
                      + ", expected " + hex (expected);
        }
    }

    EXPECT_EQ (mismatches, 0) << first << "\n" << PlinkoraTest::sketch (image, backdrop);

    // The thumb over the rows, at the gain setting.
    const auto thumbCentre = image.getPixelAt ((int) meter.getPositionOfValue (-80.0), 8);
    EXPECT_TRUE (closeTo (thumbCentre, thumbGrey, 2)) << hex (thumbCentre);
}

// On the 184 pixels from x 8 to 192, 0 dB falls at 156 and +3 dB at 173. A level of 3 is therefore
// white up to 155, red from 156 to 172 and empty from 173. A level of 20 is clamped to 6, whose
// position is 192, and fills the row.
INSTANTIATE_TEST_SUITE_P (
    GainMeterLevels, MeterRows,
    ::testing::Values (LevelCase { "BothSilentShowTwoEmptyRows", -100.0f, -100.0f },
                       LevelCase { "MinusTwelveAndPlusThreeRedAboveZero", -12.0f, 3.0f },
                       LevelCase { "ExactlyZeroHasNoRed", 0.0f, -0.5f },
                       LevelCase { "AboveTheMaximumFillsToTheEnd", 20.0f, 6.0f },
                       LevelCase { "NaNAndMinusInfinityDrawEmptyRows", notALevel, -infinite },
                       LevelCase { "PlusInfinityFillsToTheEnd", infinite, -40.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (MeterGeometry, RowsSplitTheHeightWithHalfRowGaps)
{
    // With gaps of half a row, n rows share the height as n + (n - 1) / 2 parts. For 17 and two
    // rows, 17 / 2.5 = 6.8 gives height 6, and the second top is 1.5 * 6.8 = 10.2, so 10. For 35
    // and three rows, 35 / 4 = 8.75 gives height 8 and tops 0, 13 and 26.
    const struct { int y, height, count; std::vector<int> tops; int rowHeight; } cases[] = {
        { 0, 17, 2, { 0, 10 }, 6 },
        { 5, 17, 2, { 5, 15 }, 6 },
        { 0, 35, 3, { 0, 13, 26 }, 8 },
        { 2, 10, 1, { 2 }, 10 },
    };

    for (auto& c : cases)
    {
        UserInterface ui;
        MeterSlider meter;
        meter.setSliderStyle (Slider::LinearHorizontal);
        meter.setRange (-80.0, 6.0);
        meter.setSize (100, c.y + c.height);

        // Sized once and never grown, so the addresses stored in meter.meters stay valid.
        std::vector<std::atomic<float>> levels ((size_t) c.count);
        for (auto& level : levels)
        {
            level = 6.0f; // full rows: white up to 0 dB, red above
            meter.meters.push_back (&level);
        }

        // Drawn straight into the rows' area, with the thumb out of the way.
        auto image = PlinkoraTest::drawOver (100, c.y + c.height + 5, backdrop, [&] (Graphics& g) {
            // A thumb position of -50 lies left of the image, so no part of the thumb covers the
            // rows.
            ui.drawLinearSlider (g, 0, c.y, 100, c.height, -50.0f, 0.0f, 0.0f, Slider::LinearHorizontal, meter);
        });

        // One column left of 0 dB: white inside rows, backdrop elsewhere.
        const auto column = (int) meter.getPositionOfValue (0.0) - 1;
        // The image is 5 pixels taller than the rows' area, so a row that spills over the bottom
        // is noticed too.
        std::vector<int> rowPixels;
        for (int y = 0; y < image.getHeight(); ++y)
            if (closeTo (image.getPixelAt (column, y), Colours::white, 1))
                rowPixels.push_back (y);

        std::vector<int> expected;
        for (auto top : c.tops)
            for (int y = top; y < top + c.rowHeight; ++y)
                expected.push_back (y);

        EXPECT_EQ (rowPixels, expected) << c.count << " rows in " << c.height << " at y " << c.y;
    }
}

TEST (MeterGeometry, MeterTypeOnAnotherSliderDrawsNothingAndNoMetersDrawOnlyTheThumb)
{
    UserInterface ui;

    Slider impostor (Slider::LinearHorizontal, Slider::NoTextBox);
    // The levels live in MeterSlider, so the type name on a plain Slider is not enough to draw a
    // meter. Not even the thumb is expected.
    impostor.getProperties().set ("Type", "Meter");
    impostor.setRange (-80.0, 6.0);
    impostor.setLookAndFeel (&ui);
    impostor.setBounds (0, 0, 200, 17);
    auto image = PlinkoraTest::paintOver (impostor, backdrop);
    EXPECT_EQ (PlinkoraTest::countDiffering (image, backdrop, 0), 0) << PlinkoraTest::sketch (image, backdrop);
    impostor.setLookAndFeel (nullptr);

    MeterSlider empty;
    empty.setSliderStyle (Slider::LinearHorizontal);
    empty.setTextBoxStyle (Slider::NoTextBox, false, 0, 0);
    empty.setRange (-80.0, 6.0);
    empty.setValue (0.0);
    empty.setLookAndFeel (&ui);
    empty.setBounds (0, 0, 200, 17);
    image = PlinkoraTest::paintOver (empty, backdrop);

    // The thumb: d = 8 around (pos (0 dB), 8.5); nothing anywhere else.
    const auto thumbX = empty.getPositionOfValue (0.0);
    // The box leaves about a pixel around the 8 pixel thumb for its antialiased edge. With this
    // linear range, 0 dB is at 8 + 184 * 80 / 86, about 179.
    const Rectangle<int> thumbBox ((int) thumbX - 5, 3, 10, 11);
    EXPECT_TRUE (closeTo (image.getPixelAt ((int) thumbX, 8), thumbGrey, 2));
    // Changed pixels in the whole image minus those in the thumb's box leaves those outside it.
    const auto outside = PlinkoraTest::countDiffering (image, backdrop, 0)
                       - PlinkoraTest::countPixels (image, thumbBox, [] (Colour c) { return ! closeTo (c, backdrop, 0); });
    EXPECT_EQ (outside, 0) << PlinkoraTest::sketch (image, backdrop);
    EXPECT_EQ (PlinkoraTest::countPixels (image, image.getBounds(), [] (Colour c) { return closeTo (c, thumbGrey, 2); }) > 20, true);
    empty.setLookAndFeel (nullptr);
}

TEST (MeterGeometry, EmptyAreasAndMissingLevelsDrawNoRows)
{
    GainMeter rig (200, 17);
    rig.right = 3.0f;
    // Replaces the pointer to left, so row 0 has no source while row 1 still shows 3 dB with its
    // red part.
    rig.meter.meters[0] = nullptr;

    auto image = PlinkoraTest::paintOver (rig.meter, backdrop);
    const auto row0 = PlinkoraTest::countPixels (image, { 14, 0, 178, 6 }, [] (Colour c) { return closeTo (c, emptyRow, 1); });
    EXPECT_EQ (row0, 178 * 6) << "a row without a level source stays empty";
    const auto red = PlinkoraTest::countPixels (image, { 14, 10, 178, 6 }, [] (Colour c) { return closeTo (c, Colours::red, 1); });
    EXPECT_GT (red, 0);

    // The thumb may still be drawn for these areas, so only row colours are counted. Its grey of
    // 0x55 is too far from 0x80 to match within 10.
    const auto isRowColour = [] (Colour c) {
        return closeTo (c, emptyRow, 10) || closeTo (c, Colours::white, 10) || closeTo (c, Colours::red, 10);
    };

    // A height of 1 is positive but still too small: 1 / 2.5 = 0.4 rounds down to rows of height
    // 0.
    for (auto area : { Rectangle<int> (0, 0, 0, 17), Rectangle<int> (0, 0, 200, 0), Rectangle<int> (10, 10, -50, 17),
                       Rectangle<int> (0, 0, 200, -17), Rectangle<int> (0, 0, 200, 1) })
    {
        auto drawn = PlinkoraTest::drawOver (220, 40, backdrop, [&] (Graphics& g) {
            rig.ui.drawLinearSlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 100.0f, 0.0f, 0.0f,
                                     Slider::LinearHorizontal, rig.meter);
        });
        EXPECT_EQ (PlinkoraTest::countPixels (drawn, drawn.getBounds(), isRowColour), 0) << area.toString();
    }
}

// Nothing is configured here, so the type, the empty list and the running timer all come from the
// constructor.
TEST (MeterSliderSetup, IsAMeterRepaintedEvery33Milliseconds)
{
    MeterSlider meter;
    EXPECT_EQ (meter.getProperties()["Type"].toString(), "Meter");
    EXPECT_TRUE (meter.meters.empty());
    EXPECT_TRUE (meter.isTimerRunning());
    EXPECT_EQ (meter.getTimerInterval(), 33);
}
