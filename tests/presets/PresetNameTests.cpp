/*
 * Follows the preset name through loads, parameter changes and threads. A change adds a star to
 * the name unless it comes within 200 ms of the last load, and a name that already holds a star is
 * left alone. The tests drive the clock through now and call timerCallback themselves, so no real
 * waiting decides a result. On other threads a new name or mark is only handed over; the message
 * thread applies it when it dispatches or when the timer ticks.
 */
#include "support/PresetFixture.h"

#include "support/MessageLoop.h"

#include <thread>

using namespace juce;
using PlinkoraTest::PresetFixture;

namespace
{
    // Joining before the return means the work is finished when the caller goes on, while the
    // message thread, blocked meanwhile, has dispatched nothing.
    void onOtherThread (const std::function<void()>& function)
    {
        std::thread worker (function);
        worker.join();
    }
}

using PresetName = PresetFixture;

TEST_F (PresetName, IsInitAfterSetupAndNoChangeWithinTheQuietTimeMarksIt)
{
    EXPECT_EQ (name(), "Init");
    EXPECT_FALSE (processor->isTimerRunning()) << "only an editor starts the sync timer";

    // 150 ms after the load is still quiet. The change at 201 ms below is the first one late
    // enough to leave a mark.
    now = processor->lastLoadTime.load() + 150;
    change ("cutoff", 1000.0f);
    EXPECT_EQ (name(), "Init");

    now = processor->lastLoadTime.load() + 201;
    change ("cutoff", 2000.0f);
    EXPECT_EQ (name(), "Init*");
}

TEST_F (PresetName, ChangeAfterALoadIsMarkedOnceOutsideTheQuietTime)
{
    struct Case { int after; const char* expected; };
    // The limit itself is quiet: a change after exactly 200 ms leaves no mark, one after 201 ms
    // does.
    const Case cases[] = { { 0, "Wet Pluck" }, { 120, "Wet Pluck" }, { 200, "Wet Pluck" },
                           { 201, "Wet Pluck*" }, { 60000, "Wet Pluck*" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.after);
        const auto loadTime = now.load();
        processor->loadPreset ("Wet Pluck", false);
        EXPECT_EQ (processor->lastLoadTime.load(), loadTime);
        EXPECT_EQ (name(), "Wet Pluck") << "a load's own changes leave no mark";

        now = loadTime + c.after;
        change ("res", 40.0f);
        EXPECT_EQ (name(), c.expected);

        // Far enough on that the second change would mark the name in every case, including those
        // marked already.
        now += 1000;
        change ("res", 50.0f);
        EXPECT_EQ (name(), "Wet Pluck*") << "marked once, never twice";

        now += 1000;
    }
}

TEST_F (PresetName, ALoadLongAfterTheLastOneLeavesNoMarkOnTheNewName)
{
    processor->loadPreset ("Init", false);
    // The next load's own changes fall 10 seconds after the previous load, so a quiet time counted
    // from that one would not cover them.
    now += 10000;
    processor->loadPreset ("Big Room Boomer", false); // changes many parameters
    EXPECT_EQ (name(), "Big Room Boomer");

    now += 100;
    change ("mix", 30.0f);
    EXPECT_EQ (name(), "Big Room Boomer");
}

TEST_F (PresetName, ANameHoldingAStarAnywhereIsNeverMarkedAgain)
{
    // The star may stand anywhere, not just at the end, so a preset named "Half*Way" never shows a
    // mark.
    for (const char* marked : { "*deleted*", "Wet Pluck*", "Half*Way" })
    {
        processor->setPresetName (marked);
        now += 10000;
        change ("size", 10.0f);
        change ("size", 20.0f);
        EXPECT_EQ (name(), marked);
    }
}

TEST_F (PresetName, SyncShowsTheNameInTheComboBoxWithoutLoadingAnything)
{
    processor->presetValue = "Wet Pluck"; // as the editor would find it, set before the box exists
    attachComboBox();
    const auto before = currentDocument();

    struct Case { const char* presetName; int selectedId; };
    // A selected id of 0 means that no menu item has this text: the box shows the name, but
    // nothing is selected.
    const Case cases[] = { { "Init*", 0 }, { "Init", 1 }, { "Wet Pluck", 21 }, { "Typewriter Buzz", 10 },
                           { "Not A Preset", 0 }, { "*deleted*", 0 } };

    for (const auto& c : cases)
    {
        processor->presetValue = c.presetName;
        // Called directly in place of a timer tick, so the box is in step before the checks
        // without running the message loop.
        processor->timerCallback();
        EXPECT_EQ (box->getText(), c.presetName);
        EXPECT_EQ (box->getSelectedId(), c.selectedId) << c.presetName;
    }

    // The value listener does the same once the name changes.
    processor->presetValue = "Mega Sega";
    // A Value tells its listeners asynchronously, so messages must be dispatched before the box
    // can follow.
    EXPECT_TRUE (PlinkoraTest::dispatchUntil ([this] { return box->getText() == "Mega Sega"; }));
    EXPECT_EQ (box->getSelectedId(), 17);

    // Lets a late change callback arrive before the counter is read.
    PlinkoraTest::dispatchPending();
    EXPECT_EQ (boxChanges, 0) << "the sync never fires the box's change callback";
    EXPECT_EQ (currentDocument(), before);
    EXPECT_EQ (name(), "Mega Sega");
}

TEST_F (PresetName, WithoutAComboBoxTheNameStillChanges)
{
    // With no box attached these three calls must leave the name alone, though each of them would
    // otherwise work on the box.
    processor->timerCallback();
    processor->populatePresets();
    processor->loadPresetFromComboBox();
    EXPECT_EQ (name(), "Init");

    processor->loadPreset ("Mega Sega", false);
    PlinkoraTest::dispatchPending();
    EXPECT_EQ (name(), "Mega Sega");
    EXPECT_EQ (processor->presetBox, nullptr);
}

TEST_F (PresetName, ThreadedMarksFromOtherThreadsReachTheMessageThreadUnlessALoadCameAfter)
{
    processor->loadPreset ("Wet Pluck", false);
    const auto loadTime = now.load();

    now = loadTime + 100;
    onOtherThread ([this] { change ("cutoff", 500.0f); });
    processor->timerCallback();
    EXPECT_EQ (name(), "Wet Pluck") << "within the quiet time";

    now = loadTime + 500;
    String seenElsewhere;
    // The name is read on the same worker right after the change, before the message thread can
    // have applied the mark.
    onOtherThread ([&] { change ("cutoff", 600.0f); seenElsewhere = processor->getPresetName(); });
    EXPECT_EQ (seenElsewhere, "Wet Pluck*") << "readers on other threads see the pending mark";
    EXPECT_EQ (name(), "Wet Pluck") << "handed over, not yet applied";
    processor->timerCallback();
    EXPECT_EQ (name(), "Wet Pluck*");

    // A mark asked for before a load never lands on the loaded preset.
    processor->loadPreset ("Init", false);
    const auto secondLoad = now.load();
    // The mark is asked for at 300 ms and the load comes at 400 ms, so at the tick the pending
    // mark is older than the load and is dropped.
    now = secondLoad + 300;
    onOtherThread ([this] { change ("drive", 3.0f); });
    now = secondLoad + 400;
    processor->loadPreset ("Micron Kit", false);
    processor->timerCallback();
    EXPECT_EQ (name(), "Micron Kit");
}

TEST_F (PresetName, ThreadedNamesSetOnOtherThreadsAreHandedToTheMessageThread)
{
    String seenElsewhere;
    onOtherThread ([&] { processor->loadPreset ("Typewriter", false); seenElsewhere = processor->getPresetName(); });

    EXPECT_EQ (seenElsewhere, "Typewriter");
    // The parameters are set by the load itself, on the worker; the name alone waits for the
    // message thread.
    EXPECT_FLOAT_EQ (tree().getRawParameterValue ("drive")->load(), 16.3f);
    EXPECT_TRUE (PlinkoraTest::dispatchUntil ([this] { return name() == "Typewriter"; }))
        << "the hand-over reaches the message thread with no editor open";
    EXPECT_EQ (processor->getPresetName(), "Typewriter");
}
