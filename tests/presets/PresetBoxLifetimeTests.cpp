#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/TestHome.h"

#include <atomic>

using namespace juce;

namespace
{
/** A combo box that records whether it was destroyed where a component may
    be: on the message thread, or on another with the message manager locked. */
struct WatchedBox : ComboBox
{
    explicit WatchedBox (std::atomic<int>& r) : result (r) {}

    ~WatchedBox() override
    {
        result = MessageManager::getInstance()->currentThreadHasLockedMessageManager() ? 1 : 0;
    }

    std::atomic<int>& result;
};

/** What an editor does with the preset box: it sits in the editor, is
    handed to the preset manager, filled, and the manager's timer started. */
std::shared_ptr<ComboBox> handOverBox (HalcyraAudioProcessor& processor, Component& editor,
                                       std::shared_ptr<ComboBox> box = std::make_shared<ComboBox>())
{
    editor.addAndMakeVisible (*box);
    processor.presetBox = box;
    processor.populatePresets();
    processor.startTimer (SorvanePresets::syncIntervalMs);
    return box;
}

class PresetBox : public ::testing::Test
{
protected:
    void TearDown() override
    {
        processor.reset();
        LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** Names the preset and lets the value listener and one tick sync the box. */
    void rename (const String& name)
    {
        processor->setPresetName (name);
        PlinkoraTest::dispatchPending (20);
        processor->timerCallback();
    }

    PlinkoraTest::ScopedTestHome home;
    std::unique_ptr<HalcyraAudioProcessor> processor = std::make_unique<HalcyraAudioProcessor>();
};
}

TEST_F (PresetBox, ThreadedIsReleasedWithTheMessageThreadLockedWhicheverThreadDestroysTheProcessor)
{
    for (const bool onMessageThread : { true, false })
    {
        SCOPED_TRACE (onMessageThread ? "message thread" : "other thread");

        if (processor == nullptr)
            processor = std::make_unique<HalcyraAudioProcessor>();

        std::atomic<int> destroyedLocked { -1 };

        {
            // The editor closes; the manager keeps the box and its timer.
            Component editor;
            handOverBox (*processor, editor, std::make_shared<WatchedBox> (destroyedLocked));
        }

        ASSERT_NE (processor->presetBox, nullptr);
        ASSERT_TRUE (processor->isTimerRunning());
        rename ("Wet Pluck");

        // The message loop keeps running meanwhile, so the manager's timer
        // would tick while an unlocked teardown went on.
        if (onMessageThread)
            processor.reset();
        else
            PlinkoraTest::runOffMessageThread ([this] { processor.reset(); });

        EXPECT_EQ (destroyedLocked, 1);
    }
}

TEST_F (PresetBox, AClosedEditorsBoxFollowsTheNameOnlyWhileItsLookAndFeelLives)
{
    enum class LookAndFeelUse { frameworkDefault, installedAsDefault, setOnTheEditor };

    struct Case
    {
        const char* name;
        LookAndFeelUse use;
        bool followsAfterClose;
    };

    const Case cases[] = {
        { "the framework's default look-and-feel, which stays", LookAndFeelUse::frameworkDefault, true },
        { "a look-and-feel installed as default, gone with the editor", LookAndFeelUse::installedAsDefault, false },
        { "a look-and-feel set on the editor, gone with it", LookAndFeelUse::setOnTheEditor, false },
    };

    int round = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const String before = "Wet Pluck " + String (++round), after = "Mega Sega " + String (round);

        auto editor = std::make_unique<Component>();
        auto lookAndFeel = std::make_unique<LookAndFeel_V4>();

        if (c.use == LookAndFeelUse::installedAsDefault)
            LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
        else if (c.use == LookAndFeelUse::setOnTheEditor)
            editor->setLookAndFeel (lookAndFeel.get());

        ComboBox* box = handOverBox (*processor, *editor).get();
        rename (before);
        ASSERT_EQ (box->getText(), before);

        // The editor goes first, then the look-and-feel it drew with.
        editor.reset();
        lookAndFeel.reset();
        ASSERT_EQ (processor->presetBox.get(), box);

        rename (after);
        EXPECT_EQ (box->getText(), c.followsAfterClose ? after : before);

        // The next editor's box replaces it and shows the current name.
        Component nextEditor;
        auto next = handOverBox (*processor, nextEditor);
        EXPECT_EQ (next->getText(), after);

        rename (before);
        EXPECT_EQ (next->getText(), before);

        nextEditor.removeChildComponent (next.get());
    }
}
