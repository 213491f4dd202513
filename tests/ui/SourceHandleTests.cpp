// The source handle: its four-way arrow, and the "Modulator Source" drag that
// a press starts, driven through a real window's mouse events.

#include <gtest/gtest.h>

#include "support/DisplayTurn.h"
#include "support/ImageProbe.h"
#include "support/MessageLoop.h"
#include "ui/ModulationSourceDragger.h"
#include "ui/UserInterface.h"

using namespace juce;
using PlinkoraTest::closeTo;
using PlinkoraTest::hex;

TEST (SourceHandleDrawing, FourWayArrowSpansTheSmallerSideCentred)
{
    // m = 64: lines 64 long, 4 thick, arrowheads 16 wide and 16 long. A point
    // 20 from the centre along a line and 4 beside it is in the head (half
    // width 6 there) but not in the line; 10 beside it is outside both.
    const Point<int> sizes[] = { { 64, 64 }, { 64, 96 }, { 96, 64 } };
    const Colour backdrop = Colours::black;
    const Colour colour (0xFF9BF6FF);

    for (auto size : sizes)
    {
        ModulationSourceDragger handle;
        handle.colour = colour;
        handle.setSize (size.x, size.y);
        auto image = PlinkoraTest::paintOver (handle, backdrop);
        const auto cx = size.x / 2, cy = size.y / 2;

        const struct { int dx, dy; bool ink; const char* what; } probes[] = {
            { 0, 0, true, "centre" },
            { 8, 0, true, "right line" },   { -9, 0, true, "left line" },
            { 0, 8, true, "lower line" },   { 0, -9, true, "upper line" },
            { 8, 4, false, "beside the right line" },
            { 20, 4, true, "right head" },  { -21, -5, true, "left head" },
            { 4, 20, true, "lower head" },  { -5, -21, true, "upper head" },
            { 20, 10, false, "outside the right head" }, { 10, -20, false, "outside the upper head" },
            { 34, 0, false, "beyond the right tip" }, { 0, 34, false, "beyond the lower tip" },
        };

        for (auto& p : probes)
        {
            const auto x = cx + p.dx, y = cy + p.dy;
            if (! image.getBounds().contains (x, y))
                continue;
            const auto actual = image.getPixelAt (x, y);
            EXPECT_TRUE (closeTo (actual, p.ink ? colour : backdrop, 4))
                << size.toString() << " " << p.what << ": " << hex (actual) << "\n" << PlinkoraTest::sketch (image, backdrop, 60);
        }

        // Nothing outside the centred m x m square.
        const Rectangle<int> square (cx - 32, cy - 32, 64, 64);
        EXPECT_EQ (PlinkoraTest::countDiffering (image, backdrop, 0),
                   PlinkoraTest::countPixels (image, square, [&] (Colour c) { return ! closeTo (c, backdrop, 0); }))
            << size.toString();
    }
}

namespace
{
/** A window that is a drag-and-drop container holding one handle. It holds
    the display's turn (a base, so for as long as the window is on it). */
struct HandleWindow : private PlinkoraTest::ScopedDisplayTurn, Component, DragAndDropContainer
{
    HandleWindow()
    {
        handle.modIndex = 5;
        addAndMakeVisible (handle);
        setBounds (100, 100, 120, 80);
        handle.setBounds (20, 20, 40, 40);
        addToDesktop (0);
        setVisible (true);
    }

    void press (Point<float> at, bool down)
    {
        getPeer()->handleMouseEvent (MouseInputSource::InputSourceType::mouse, at,
                                     down ? ModifierKeys::leftButtonModifier : ModifierKeys(),
                                     MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation,
                                     Time::currentTimeMillis());
    }

    ModulationSourceDragger handle;
};
} // namespace

TEST (SourceHandlePress, StartsAModulatorSourceDragCarryingItsIndex)
{
    HandleWindow window;
    ASSERT_NE (window.getPeer(), nullptr);
    PlinkoraTest::dispatchPending();

    window.press ({ 40.0f, 40.0f }, true);
    PlinkoraTest::dispatchPending();

    EXPECT_EQ ((int) window.handle.getProperties()["ModIndex"], 5);
    EXPECT_TRUE (window.isDragAndDropActive()) << "the drag starts at the press, with no movement";
    EXPECT_EQ (window.getCurrentDragDescription().toString(), "Modulator Source");

    window.press ({ 40.0f, 40.0f }, false);
    PlinkoraTest::dispatchUntil ([&] { return ! window.isDragAndDropActive(); }, 2000);
    EXPECT_FALSE (window.isDragAndDropActive());

    // The property keeps the index of the last press.
    window.handle.modIndex = 2;
    window.press ({ 30.0f, 30.0f }, true);
    PlinkoraTest::dispatchPending();
    EXPECT_EQ ((int) window.handle.getProperties()["ModIndex"], 2);
    window.press ({ 30.0f, 30.0f }, false);
    PlinkoraTest::dispatchPending();
}
