#include <gtest/gtest.h>

#include "content/DownloadProgress.h"
#include "support/JucePrinters.h"
#include "support/MessageLoop.h"

#include <limits>
#include <thread>

using namespace juce;
using PlinkoraTest::dispatchPending;
using PlinkoraTest::dispatchUntil;

namespace
{
const Colour background (0xff203040);
const Colour outline (0xff00ff00);
const Colour text (0xffff0000);

struct Overlay820x600
{
    Overlay820x600()
    {
        overlay.setColour (AlertWindow::backgroundColourId, background);
        overlay.setColour (AlertWindow::outlineColourId, outline);
        overlay.setColour (AlertWindow::textColourId, text);
        overlay.setSize (820, 600);
    }

    Image paint()
    {
        Image image (Image::ARGB, 820, 600, true);
        Graphics g (image);
        overlay.paint (g);
        return image;
    }

    /** The filled width of the bar at (285, 175, 250, 25), read from its middle row.
        The white outline is 2 pixels wide, so fills of 0 to 2 all read 0. */
    static int filledWidth (const Image& image)
    {
        int white = 0;
        for (int x = 287; x < 533 && image.getPixelAt (x, 187) == Colours::white; ++x)
            ++white;

        return white == 0 ? 0 : white == 246 ? 250 : white + 2;
    }

    DownloadProgress overlay;
};

void reportFromAnotherThread (DownloadProgress& overlay, int64 downloaded, int64 total)
{
    std::thread ([&] { overlay.progress (nullptr, downloaded, total); }).join();
}
}

TEST (ThreadedDownloadProgress, FiguresAndBarFollowTheCounts)
{
    constexpr auto unknown = std::numeric_limits<uint64>::max(); // the task's -1

    struct Case { const char* name; uint64 downloaded, total; const char* figures; int filled; };
    const Case cases[] = {
        { "part", 1234567, 5678901, "1.23/5.68MB\n21.74%", 54 },
        { "all", 5678901, 5678901, "5.68/5.68MB\n100.00%", 250 },
        { "nothing yet", 0, 5678901, "0.00/5.68MB\n0.00%", 0 },
        { "more than announced", 2000000, 1000000, "2.00/1.00MB\n100.00%", 250 },
        { "zero total", 1234567, 0, "1.23/?MB\n", 0 },
        { "unknown total", 1234567, unknown, "1.23/?MB\n", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Overlay820x600 o;
        o.overlay.setProgress (c.downloaded, c.total);

        EXPECT_EQ (o.overlay.getFiguresText(), c.figures);
        EXPECT_GE (o.overlay.getFraction(), 0.0f);
        EXPECT_LE (o.overlay.getFraction(), 1.0f);
        EXPECT_EQ (Overlay820x600::filledWidth (o.paint()), c.filled);
    }
}

TEST (ThreadedDownloadProgress, BeforeAnyReportTheFiguresReadZeroOfZero)
{
    DownloadProgress overlay;
    EXPECT_EQ (overlay.getFiguresText(), "0/0MB\n");
    EXPECT_EQ (overlay.getFraction(), 0.0f);
}

TEST (ThreadedDownloadProgress, PaintsPanelBarAndTextsAt820x600)
{
    Overlay820x600 o;
    o.overlay.setProgress (1234567, 5678901);
    const auto image = o.paint();

    const Colour dim (0x80000000);
    struct Probe { int x, y; Colour expected; };
    const Probe probes[] = {
        { 0, 0, dim }, { 819, 599, dim },
        { 264, 187, dim }, { 265, 187, outline }, { 266, 187, background },
        { 555, 187, dim }, { 554, 187, outline },
        { 400, 109, dim }, { 400, 110, outline }, { 400, 264, outline }, { 400, 265, dim },
        { 285, 175, Colours::white }, { 534, 199, Colours::white }, { 284, 187, background }, { 535, 187, background },
        { 400, 174, background }, { 400, 200, background },
    };

    for (const auto& p : probes)
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), p.expected.getARGB()) << "at " << p.x << ", " << p.y;

    // "Downloading" sits above the bar, the figures below it, both within its width.
    Rectangle<int> above, below;
    for (int y = 111; y < 264; ++y)
        for (int x = 266; x < 554; ++x)
            if (image.getPixelAt (x, y) != background && ! (y >= 175 && y < 200 && x >= 285 && x < 535))
                (y < 175 ? above : below) = (y < 175 ? above : below).getUnion ({ x, y, 1, 1 });

    EXPECT_FALSE (above.isEmpty());
    EXPECT_FALSE (below.isEmpty());
    EXPECT_TRUE (Rectangle<int> (285, 130, 250, 25).contains (above)) << above.toString();
    EXPECT_GE (below.getY(), 200);
    EXPECT_GE (below.getX(), 285);
    EXPECT_LE (below.getRight(), 535);
}

TEST (ThreadedDownloadProgress, TaskReportsReachTheMessageThread)
{
    DownloadProgress overlay;
    overlay.setVisible (true);

    reportFromAnotherThread (overlay, 1234567, 5678901);
    EXPECT_EQ (overlay.getFiguresText(), "0/0MB\n") << "figures change on the message thread only";
    EXPECT_TRUE (dispatchUntil ([&] { return overlay.getFiguresText() == "1.23/5.68MB\n21.74%"; }));

    reportFromAnotherThread (overlay, 1000000, -1);
    EXPECT_TRUE (dispatchUntil ([&] { return overlay.getFiguresText() == "1.00/?MB\n"; }));
}

TEST (ThreadedDownloadProgress, TheEndOfATaskHidesTheOverlayWhateverItsOutcome)
{
    for (bool success : { true, false })
    {
        SCOPED_TRACE (success ? "success" : "failure");
        DownloadProgress overlay;
        overlay.setVisible (true);

        std::thread ([&] { overlay.finished (nullptr, success); }).join();
        EXPECT_TRUE (dispatchUntil ([&] { return ! overlay.isVisible(); }));
    }
}

// The posted calls of a deleted overlay run, and do nothing: a witness
// overlay whose reports were posted after them shows that they have run, and
// a component listener on the deleted one records anything that reaches it.
// (Touching the deleted overlay is a use-after-free, which the
// AddressSanitizer run of this test reports.)
TEST (ThreadedDownloadProgress, ReportsArrivingAfterTheOverlayIsGoneAreDropped)
{
    struct Recorder : ComponentListener
    {
        void componentVisibilityChanged (Component&) override { ++calls; }
        void componentBeingDeleted (Component&) override { deleted = true; }
        int calls = 0;
        bool deleted = false;
    };

    Recorder recorder;
    auto overlay = std::make_unique<DownloadProgress>();
    DownloadProgress witness;
    overlay->setVisible (true);
    witness.setVisible (true);
    overlay->addComponentListener (&recorder);

    std::thread ([&] {
        overlay->progress (nullptr, 10, 100);
        overlay->finished (nullptr, true);
        witness.progress (nullptr, 20, 100);
        witness.finished (nullptr, true);
    }).join();

    overlay.reset();
    ASSERT_TRUE (recorder.deleted);
    const int callsBefore = recorder.calls;

    // Posted calls run in order: once the witness has its reports, the
    // deleted overlay's have run too.
    ASSERT_TRUE (dispatchUntil ([&] { return ! witness.isVisible(); }));
    EXPECT_EQ (witness.getFiguresText(), "0.00/0.00MB\n20.00%");
    EXPECT_EQ (recorder.calls, callsBefore) << "a report reached the deleted overlay";
}

// Reports arrive on the download task's thread. The framework makes a
// component's weak-reference record the first time a SafePointer to it is
// made, without a lock; made there, it races with the message thread making
// its own (ThreadSanitizer reports the race), and the loser's pointer is
// never cleared. The overlay makes its SafePointer on the message thread.
TEST (ThreadedDownloadProgress, ReportsFromTheTaskThreadMakeNoSafePointerThere)
{
    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE (round);
        auto overlay = std::make_unique<DownloadProgress>();

        // Showing the overlay makes weak references too (the framework's
        // bail-out checks); here it happens while the reports arrive.
        std::thread task ([&] { overlay->progress (nullptr, 500000, 1000000); overlay->finished (nullptr, true); });
        overlay->setVisible (true);
        Component::SafePointer<Component> fromMessageThread (overlay.get()); // not ordered with the reports
        task.join();

        ASSERT_TRUE (dispatchUntil ([&] { return ! overlay->isVisible(); }));
        EXPECT_EQ (overlay->getFiguresText(), "0.50/1.00MB\n50.00%");

        overlay.reset();
        ASSERT_EQ (fromMessageThread, nullptr) << "a safe pointer outlived its overlay";
    }
}
