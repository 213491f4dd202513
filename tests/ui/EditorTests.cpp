#include <gtest/gtest.h>

#include "content/MessageWindow.h"
#include "support/EditorWindow.h"
#include "support/JucePrinters.h"
#include "support/MessageLoop.h"
#include "support/PlayingProcessor.h"

using namespace juce;
using PlinkoraTest::dispatchPending;
using PlinkoraTest::dispatchUntil;
using PlinkoraTest::EditorWindow;

namespace
{
/** A processor whose sample folder validates (the test instrument under
    every instrument's name), so that no download is offered, with its
    editor opened at a chosen stored width. */
class OpenEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StringArray names;
        for (const auto& name : player.processor->instrumentNames)
            names.add (name + ".xml");
        player.writeInstruments (names);
    }

    void open (int storedWidth = 820)
    {
        processor().windowSize = storedWidth;
        window = std::make_unique<EditorWindow> (processor());
        dispatchPending();
    }

    HalcyraAudioProcessor& processor() { return *player.processor; }
    HalcyraAudioProcessorEditor& editor() { return window->editor(); }

    void setParameter (const String& id, float plainValue)
    {
        auto* parameter = processor().apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float parameter (const String& id) { return processor().apvts.getRawParameterValue (id)->load(); }

    PlinkoraTest::PlayingProcessor player;
    std::unique_ptr<EditorWindow> window;
};

/** How far a pixel has gone from one colour towards another, judged on the
    channel where the two differ most (0 = from, 1 = to). */
float fractionTowards (Colour pixel, Colour from, Colour to)
{
    const int channels[][3] = { { pixel.getRed(), from.getRed(), to.getRed() },
                                { pixel.getGreen(), from.getGreen(), to.getGreen() },
                                { pixel.getBlue(), from.getBlue(), to.getBlue() } };
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs (channels[i][2] - channels[i][1]) > std::abs (channels[best][2] - channels[best][1]))
            best = i;

    const auto& c = channels[best];
    return c[2] == c[1] ? 0.0f : (float) (c[0] - c[1]) / (float) (c[2] - c[1]);
}
} // namespace

//==============================================================================
TEST_F (OpenEditor, At820By350OneDesignUnitIsOnePixel)
{
    open (820);
    ASSERT_EQ (editor().getLocalBounds(), Rectangle<int> (0, 0, 820, 350));

    auto& lookAndFeel = editor().lookAndFeel.get();
    EXPECT_NEAR (lookAndFeel.lineThickness, 350.0f / 210.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (lookAndFeel.fontHeight, 15.0f);

    struct Case { const char* name; Component* child; Rectangle<int> expected; };
    auto& e = editor();
    const Case cases[] = {
        { "cutoff", &e.cutoffKnob, { 335, 140, 100, 100 } },
        { "gain", &e.gainSlider, { 680, 11, 140, 17 } },
        { "preset box", e.presetBox.get(), { 310, 5, 200, 30 } },
        { "delete", e.deleteButton.get(), { 230, 5, 30, 30 } },
        { "random", e.randomButton.get(), { 600, 5, 30, 30 } },
        { "instrument box", &e.instrumentBox, { 60, 200, 200, 30 } },
        { "next instrument", e.nextInstrumentButton.get(), { 270, 200, 30, 30 } },
        { "decay B", &e.decayKnob[1], { 390, 250, 80, 80 } },
        { "rate sync A", &e.rateSyncKnob[0], { 640, 250, 80, 80 } },
        { "sync B", &e.syncButton[1], { 740, 280, 40, 20 } },
        { "velocity handle", &e.velocityDragger, { 750, 230, 20, 20 } },
        { "B", &e.bButton, { 590, 310, 40, 20 } },
        { "overlay", &processor().downloadProgress, { 0, 0, 820, 350 } },
        { "scroll bar", &e.scrollBar, { 0, 350, 820, 20 } },
        { "keyboard", e.keyboard.get(), { -10, 370, 840, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.child->getBounds(), c.expected) << c.name;

    EXPECT_FALSE (e.keyboard->isVisible());
    EXPECT_FALSE (e.scrollBar.isVisible());
    EXPECT_EQ (processor().downloadProgress.getParentComponent(), &e);
    EXPECT_FALSE (processor().downloadProgress.isVisible());
}

TEST_F (OpenEditor, TheKeyboardButtonShowsTheKeyboardBelowTheDesign)
{
    open (1000);
    auto& e = editor();
    window->click (*e.keyboardButton);

    ASSERT_TRUE (e.keyboardButton->getToggleState());
    EXPECT_EQ (e.getLocalBounds(), Rectangle<int> (0, 0, 998, 596));
    EXPECT_TRUE (e.keyboard->isVisible());
    EXPECT_TRUE (e.scrollBar.isVisible());
    EXPECT_FLOAT_EQ (e.heightUnit, 1.0f / 490.0f);
    EXPECT_NEAR (e.keyboard->getKeyWidth(), 998.0f / 21.0f, 1.0e-4f);

    // The host may size the window itself; at 1000 x 597 one unit is 1.218
    // pixels down, the scroll bar starts at the design's 350-unit line and
    // the keyboard fills the rest, 10 pixels past both sides. The design's
    // top lies half a pixel above the window (597 / 2 in whole pixels, less
    // half the design height), so that line is pixel row 425.93, row 425.
    e.setSize (1000, 597);
    EXPECT_EQ (processor().windowSize.load(), 1000);
    EXPECT_FLOAT_EQ (e.getDesignArea (1000, 597).getY(), -0.5f);
    EXPECT_NEAR (e.lookAndFeel->lineThickness, 2.0f, 1.0e-6f);
    EXPECT_EQ (e.scrollBar.getBounds(), Rectangle<int> (0, 425, 1000, 24));
    EXPECT_EQ (e.keyboard->getBounds(), Rectangle<int> (-10, 449, 1020, 148));
    EXPECT_NEAR (e.keyboard->getKeyWidth(), 1000.0f / 21.0f, 1.0e-4f);
    EXPECT_EQ (e.cutoffKnob.getY(), (int) (140.0f * 597.0f / 490.0f));
    EXPECT_EQ (e.keyboard->getLowestVisibleKey(), 24);

    // The scroll bar moves the keyboard by whole keys.
    EXPECT_EQ (e.scrollBar.getMinimumRangeLimit(), 0.0);
    EXPECT_EQ (e.scrollBar.getMaximumRangeLimit(), 72.0);
    e.scrollBar.setCurrentRangeStart (30.7, sendNotificationSync);
    EXPECT_EQ (e.keyboard->getLowestVisibleKey(), 30);

    // Hidden again, the window goes back to the plain design at the width used.
    window->click (*e.keyboardButton);
    EXPECT_FALSE (e.keyboardButton->getToggleState());
    EXPECT_EQ (e.getLocalBounds(), Rectangle<int> (0, 0, 998, 426));
    EXPECT_FALSE (e.keyboard->isVisible());
    EXPECT_FALSE (e.scrollBar.isVisible());
}

TEST_F (OpenEditor, TheConstrainerKeepsTheStoredWidthWithinItsLimits)
{
    // The sizes the framework's constrainer gives under the fixed aspect ratio,
    // without and with the keyboard, and the width stored afterwards. At the
    // 1000-pixel limit 1000 x 426 is wider than the design ratio, so the
    // constrainer narrows it to 998 x 426 (998 x 596 with the keyboard).
    struct Case { int stored; Rectangle<int> plain, withKeyboard; };
    const Case cases[] = {
        { 1000, { 0, 0, 998, 426 }, { 0, 0, 998, 596 } },
        { 1200, { 0, 0, 998, 426 }, { 0, 0, 998, 596 } },
        { 0, { 0, 0, 410, 175 }, { 0, 0, 410, 245 } },
        { 820, { 0, 0, 820, 350 }, { 0, 0, 820, 490 } },
        { 600, { 0, 0, 600, 256 }, { 0, 0, 600, 359 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        open (c.stored);
        EXPECT_EQ (editor().getLocalBounds(), c.plain);
        EXPECT_EQ (processor().windowSize.load(), c.plain.getWidth());

        window->click (*editor().keyboardButton);
        EXPECT_EQ (editor().getLocalBounds(), c.withKeyboard);
        EXPECT_EQ (processor().windowSize.load(), c.withKeyboard.getWidth());
        window.reset();
    }
}

TEST_F (OpenEditor, AHostsSizeIsLaidOutAsGivenAndOnlyTheDesignsShapeIsStored)
{
    // The LV2 wrapper and the Standalone hand their window's size to the
    // editor through its constrainer; the VST3 wrapper answers a host's size
    // check from the constrainer's limits and ratio. A size the window manager
    // forced (a maximised window) must come back unchanged, or the host asks
    // for the changed size, the window manager undoes it, and so on for ever.
    struct Case { const char* what; Rectangle<int> given; int storedAfter; };
    const Case cases[] = {
        { "a maximised host window", { 0, 0, 1278, 996 }, 820 },
        { "a tile below the smallest width", { 0, 0, 300, 200 }, 820 },
        { "a tall tile", { 0, 0, 600, 900 }, 820 },
        { "the design's shape past the largest width", { 0, 0, 1200, 512 }, 820 },
        { "the design's shape the user dragged the host window to", { 0, 0, 900, 384 }, 900 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        open (820);
        auto& e = editor();

        auto asked = c.given;
        e.getConstrainer()->checkBounds (asked, e.getBounds(), {}, false, false, true, true);
        EXPECT_EQ (asked, c.given) << "the size check a host makes";

        e.setBoundsConstrained (c.given);
        EXPECT_EQ (e.getLocalBounds(), c.given);
        EXPECT_EQ (processor().windowSize.load(), c.storedAfter);

        // The design lies inside what was given, centred.
        const auto area = e.getDesignArea (c.given.getWidth(), c.given.getHeight());
        EXPECT_TRUE (c.given.toFloat().expanded (0.5f).contains (area)) << area.toString();
        EXPECT_NEAR (area.getWidth() / area.getHeight(), HalcyraAudioProcessorEditor::designAspect, 0.01);
        EXPECT_EQ (e.cutoffKnob.getBounds(), e.toPixels (335, 140, 100, 100));
        window.reset();
    }
}

TEST_F (OpenEditor, TheKeyboardInAHostThatDoesNotGrowTheWindowKeepsTheStoredWidth)
{
    // As jalv.qt5 and Ardour answer the editor's request for the taller
    // window: the host window keeps its old size and hands it back.
    open (1000);
    auto& e = editor();
    ASSERT_EQ (e.getLocalBounds(), Rectangle<int> (0, 0, 998, 426));

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        window->click (*e.keyboardButton);
        ASSERT_TRUE (e.keyboardButton->getToggleState());
        EXPECT_EQ (e.getLocalBounds(), Rectangle<int> (0, 0, 998, 596)) << "what the editor asks for";

        e.setBoundsConstrained ({ 0, 0, 998, 426 });
        EXPECT_EQ (e.getLocalBounds(), Rectangle<int> (0, 0, 998, 426));
        EXPECT_EQ (processor().windowSize.load(), 998);

        // The whole design with the keyboard, centred in what the host gave.
        const auto area = e.getDesignArea (998, 426);
        EXPECT_FLOAT_EQ (area.getHeight(), 426.0f);
        EXPECT_NEAR (area.getCentreX(), 499.0f, 0.5f);
        EXPECT_TRUE (e.keyboard->isShowing());
        EXPECT_EQ (e.keyboard->getBottom(), 426);

        // Hidden again: back at the stored width.
        window->click (*e.keyboardButton);
        ASSERT_FALSE (e.keyboardButton->getToggleState());
        EXPECT_EQ (e.getLocalBounds(), Rectangle<int> (0, 0, 998, 426));
        EXPECT_EQ (processor().windowSize.load(), 998);
    }
}

TEST_F (OpenEditor, TheCornerResizerKeepsTheDesignsShapeAndLimitsAndStoresTheWidth)
{
    struct Case { const char* what; Point<int> drag; int expectedWidth; };
    const Case cases[] = {
        { "narrower", { -220, -94 }, 600 },
        { "past the largest width", { 600, 300 }, 998 },
        { "past the smallest width", { -700, -300 }, 410 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        open (820);
        auto& e = editor();

        ResizableCornerComponent* corner = nullptr;
        for (auto* child : e.getChildren())
            if (auto* found = dynamic_cast<ResizableCornerComponent*> (child))
                corner = found;
        ASSERT_NE (corner, nullptr);

        const auto start = corner->getLocalBounds().getCentre();
        window->mouseDown (*corner, start);
        window->dragTo (*corner, start + c.drag);
        window->mouseUp (*corner, start + c.drag);
        dispatchPending();

        EXPECT_NEAR (e.getWidth(), c.expectedWidth, 1);
        EXPECT_NEAR (e.getHeight(), e.getWidth() / HalcyraAudioProcessorEditor::designAspect, 1.0);
        EXPECT_EQ (processor().windowSize.load(), e.getWidth());
        window.reset();
    }
}

TEST_F (OpenEditor, AWindowOfAnotherShapeKeepsTheDesignCentred)
{
    open (820);
    auto& e = editor();

    // 1000 x 426 is a little wider than the design: 998.06 pixels of design, centred.
    e.setSize (1000, 426);
    const auto wide = e.getDesignArea (1000, 426);
    EXPECT_NEAR (wide.getWidth(), 998.06f, 0.01f);
    EXPECT_NEAR (wide.getX(), (1000.0f - wide.getWidth()) / 2.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (wide.getHeight(), 426.0f);

    // A tall window: bands of the background above and below the design.
    e.setSize (1000, 600);
    const auto tall = e.getDesignArea (1000, 600);
    EXPECT_FLOAT_EQ (tall.getWidth(), 1000.0f);
    EXPECT_NEAR (tall.getY(), 300.0f - 1000.0f / 2.342857f / 2.0f, 1.0e-3f);

    const auto image = window->snapshot();
    const Colour background (0xFF1A1C27);
    EXPECT_EQ (image.getPixelAt (500, 20), background);
    EXPECT_EQ (image.getPixelAt (500, 590), background);
    EXPECT_EQ (image.getPixelAt ((int) (tall.getX() + 15.0f * tall.getWidth() / 820.0f),
                                 (int) (tall.getY() + 45.0f * tall.getHeight() / 350.0f)),
               e.accentDark);
    EXPECT_EQ (e.cutoffKnob.getBounds().getY(), (int) (tall.getY() + 140.0f * tall.getHeight() / 350.0f));
}

TEST_F (OpenEditor, TheThemeNameGivesTheDesignAreaAndGridColours)
{
    struct Case { const char* theme; Colour dark, light; bool drawn; };
    const Case cases[] = {
        { "blueprint", Colour (0xFF1C75BC), Colour (0xFF2590D8), true },
        { "red", Colour (0xFFB60000), Colour (0xFFFF0000), true },
        { "no such colour", Colour (0x00000000), Colour (0x00000000), false },
    };

    const Colour background (0xFF1A1C27);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.theme);
        processor().setBackgroundColour (c.theme);
        open (820);
        EXPECT_EQ (editor().accentDark, c.dark);
        EXPECT_EQ (editor().accentLight, c.light);

        // At 820 x 350: (15, 45) lies in the design area between grid lines;
        // (60, 45) on the coarse vertical line at x = 60.
        const auto image = window->snapshot();
        const auto area = image.getPixelAt (15, 45);
        const auto line = image.getPixelAt (60, 45);

        if (c.drawn)
        {
            EXPECT_EQ (area, c.dark);
            EXPECT_GT (fractionTowards (line, c.dark, c.light), 0.7f) << line.toDisplayString (true);
        }
        else
        {
            EXPECT_EQ (area, background);
            EXPECT_EQ (line, background);
        }

        // The white frame is drawn whatever the theme.
        EXPECT_GT (image.getPixelAt (10, 200).getBrightness(), 0.9f);
        window.reset();
    }
}

TEST_F (OpenEditor, PresetArrowsStepThroughTheMenuAndStopAtItsEnds)
{
    open (820);
    auto& box = *editor().presetBox;
    const auto numItems = box.getNumItems();
    ASSERT_GE (numItems, 21);
    ASSERT_EQ (processor().presetBox.get(), &box);

    // Next from "Init" (id 1) loads the menu's second preset.
    box.setSelectedId (1, sendNotificationSync);
    ASSERT_EQ (processor().getPresetName(), "Init");
    window->click (*editor().nextPresetButton);
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_EQ (processor().getPresetName(), box.getItemText (1));

    window->click (*editor().lastPresetButton);
    EXPECT_EQ (processor().getPresetName(), "Init");

    struct End { const char* name; int id; Button* arrow; };
    const End ends[] = { { "Last on the first item", 1, editor().lastPresetButton.get() },
                         { "Next on the last item", numItems, editor().nextPresetButton.get() } };

    for (const auto& end : ends)
    {
        SCOPED_TRACE (end.name);
        box.setSelectedId (end.id, sendNotificationSync);
        const auto name = processor().getPresetName();

        // A change well after the load marks the name.
        dispatchPending (250);
        setParameter ("cutoff", 1234.0f);
        ASSERT_TRUE (dispatchUntil ([&] { return box.getText() == name + "*"; }, 2000)) << box.getText();

        // Pressed and released with no message loop in between, so the
        // manager's 100 ms sync cannot run before the box is looked at.
        const auto centre = end.arrow->getLocalBounds().getCentre();
        window->mouseDown (*end.arrow, centre);
        window->mouseUp (*end.arrow, centre);
        EXPECT_EQ (box.getText(), name);                      // the mark is taken off the box for a moment ...
        EXPECT_NEAR (parameter ("cutoff"), 1234.0f, 0.5f);    // ... but nothing is loaded
        EXPECT_EQ (processor().getPresetName(), name + "*");
        EXPECT_TRUE (dispatchUntil ([&] { return box.getText() == name + "*"; }, 2000)) << box.getText();
    }
}

TEST_F (OpenEditor, InstrumentArrowsWrapAroundAndThePictureFollows)
{
    open (820);
    auto& e = editor();
    struct Case { int from; Button* arrow; int expected; };
    const Case cases[] = {
        { 8, e.nextInstrumentButton.get(), 0 }, // "Typewriter Buzz" -> "Typewriter"
        { 0, e.lastInstrumentButton.get(), 8 }, // and back
        { 3, e.nextInstrumentButton.get(), 4 },
        { 3, e.lastInstrumentButton.get(), 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (String (c.from) + " -> " + String (c.expected));
        setParameter ("inst", (float) c.from);
        ASSERT_EQ (e.instrumentBox.getSelectedItemIndex(), c.from);
        window->click (*c.arrow);
        EXPECT_TRUE (dispatchUntil ([&] { return (int) parameter ("inst") == c.expected; }, 2000)) << parameter ("inst");
        EXPECT_EQ (e.instrumentBox.getText(), processor().instrumentNames[c.expected]);
    }

    struct Picture { int index; Drawable* expected; };
    const Picture pictures[] = {
        { 0, e.typewriterPicture.get() }, { 1, e.keyboardPicture.get() }, { 2, e.midiKeyboardPicture.get() },
        { 3, e.drumKitPicture.get() }, { 6, e.drumKitPicture.get() }, { 7, e.typewriterPicture.get() },
        { 8, e.typewriterPicture.get() },
    };

    for (const auto& p : pictures)
    {
        setParameter ("inst", (float) p.index);
        ASSERT_NE (p.expected, nullptr);
        EXPECT_EQ (e.getInstrumentPicture(), p.expected) << p.index;
    }

    e.instrumentBox.setSelectedId (0, dontSendNotification);
    EXPECT_EQ (e.getInstrumentPicture(), e.drumKitPicture.get());
}

TEST_F (OpenEditor, BothModulatorsShowUntilTheFirstMessageThenAOrB)
{
    processor().windowSize = 820;
    {
        // Right after construction the posted click on A has not run yet.
        std::unique_ptr<AudioProcessorEditor> fresh (processor().createEditorIfNeeded());
        auto& e = dynamic_cast<HalcyraAudioProcessorEditor&> (*fresh);
        EXPECT_EQ (e.currentMod, 0);
        EXPECT_TRUE (e.envLabel.getText().isEmpty());
        EXPECT_TRUE (e.lfoLabel.getText().isEmpty());
        EXPECT_TRUE (e.attackKnob[0].isVisible() && e.attackKnob[1].isVisible());
        processor().editorBeingDeleted (fresh.get());
    }
    dispatchPending();

    open (820);
    auto& e = editor();
    EXPECT_TRUE (e.aButton.getToggleState());
    EXPECT_EQ (e.envLabel.getText(), "Env A");
    EXPECT_EQ (e.lfoLabel.getText(), "LFO A");

    const auto expectShown = [&] (size_t shown)
    {
        const auto hidden = 1 - shown;
        for (auto* set : { &e.attackKnob, &e.decayKnob, &e.sustKnob, &e.relKnob, &e.shapeKnob })
        {
            EXPECT_TRUE ((*set)[shown].isVisible());
            EXPECT_FALSE ((*set)[hidden].isVisible());
        }
        EXPECT_TRUE (e.syncButton[shown].isVisible());
        EXPECT_FALSE (e.syncButton[hidden].isVisible());
        EXPECT_FALSE (e.rateKnob[hidden].isVisible() || e.rateSyncKnob[hidden].isVisible());
        EXPECT_NE (e.rateKnob[shown].isVisible(), e.rateSyncKnob[shown].isVisible());
    };

    expectShown (0);
    EXPECT_EQ (e.envDragger.modIndex, 1);
    EXPECT_EQ (e.lfoDragger.modIndex, 3);

    window->click (e.bButton);
    EXPECT_EQ (e.currentMod, 1);
    EXPECT_FALSE (e.aButton.getToggleState());
    EXPECT_EQ (e.envLabel.getText(), "Env B");
    EXPECT_EQ (e.lfoLabel.getText(), "LFO B");
    expectShown (1);

    const auto& palette = e.lookAndFeel->palette;
    EXPECT_EQ (e.envDragger.modIndex, 2);
    EXPECT_EQ (e.envDragger.colour, palette[1]);
    EXPECT_EQ (e.lfoDragger.modIndex, 4);
    EXPECT_EQ (e.lfoDragger.colour, palette[3]);

    struct Fixed { ModulationSourceDragger& handle; int source; };
    for (const auto& f : { Fixed { e.touchDragger, 5 }, Fixed { e.modDragger, 6 }, Fixed { e.keyDragger, 7 }, Fixed { e.velocityDragger, 8 } })
    {
        EXPECT_EQ (f.handle.modIndex, f.source);
        EXPECT_EQ (f.handle.colour, palette[(size_t) f.source - 1]);
    }
}

TEST_F (OpenEditor, SyncSwapsTheRateKnobsAlsoWhenAPresetChangesIt)
{
    open (820);
    auto& e = editor();

    // B: the button toggles syncB and swaps B's rate knobs.
    window->click (e.bButton);
    setParameter ("syncB", 0.0f);
    EXPECT_TRUE (e.rateKnob[1].isVisible());
    EXPECT_FALSE (e.rateSyncKnob[1].isVisible());

    window->click (e.syncButton[1]);
    EXPECT_GT (parameter ("syncB"), 0.5f);
    EXPECT_FALSE (e.rateKnob[1].isVisible());
    EXPECT_TRUE (e.rateSyncKnob[1].isVisible());

    // A, shown again: a preset load that turns syncA on swaps A's knobs at once.
    window->click (e.aButton);
    setParameter ("syncA", 0.0f);
    EXPECT_TRUE (e.rateKnob[0].isVisible());
    EXPECT_FALSE (e.rateSyncKnob[0].isVisible());

    processor().loadPreset ("Init", false);
    ASSERT_GT (parameter ("syncA"), 0.5f);
    EXPECT_FALSE (e.rateKnob[0].isVisible());
    EXPECT_TRUE (e.rateSyncKnob[0].isVisible());
}

TEST_F (OpenEditor, TheNextEditorAndTheHostStateKeepTheWindowWidth)
{
    open (1000);
    editor().setSize (700, 298);
    EXPECT_EQ (processor().windowSize.load(), 700);
    window.reset();

    // 700 / 2.3429 = 298.8: under the fixed aspect ratio the constrainer rounds to 299.
    window = std::make_unique<EditorWindow> (processor());
    EXPECT_EQ (editor().getLocalBounds(), Rectangle<int> (0, 0, 700, 299));
    EXPECT_FALSE (editor().keyboard->isVisible());

    MemoryBlock state;
    processor().getStateInformation (state);
    window.reset();

    HalcyraAudioProcessor restored;
    EXPECT_EQ (restored.windowSize.load(), 1000);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.windowSize.load(), 700);

    EditorWindow restoredWindow (restored);
    EXPECT_EQ (restoredWindow.editor().getLocalBounds(), Rectangle<int> (0, 0, 700, 299));
}

TEST_F (OpenEditor, AValidSampleFolderIsNeverOfferedForDownload)
{
    open (820);
    dispatchPending (200);

    for (auto* child : editor().getChildren())
        EXPECT_EQ (dynamic_cast<MessageWindow*> (child), nullptr);

    // Nothing is left to offer: the prompt timer rests.
    EXPECT_FALSE (editor().isTimerRunning());
    EXPECT_TRUE (PlinkoraTest::takesMouseClicks (*editor().keyboard));

    // Showing the keyboard looks at the folder once more, and rests again.
    window->click (*editor().keyboardButton);
    ASSERT_TRUE (editor().keyboard->isShowing());
    EXPECT_TRUE (dispatchUntil ([this] { return ! editor().isTimerRunning(); }, 5000));
    for (auto* child : editor().getChildren())
        EXPECT_EQ (dynamic_cast<MessageWindow*> (child), nullptr);
}

TEST_F (OpenEditor, ScreenReadersTellThePresetBoxFromTheInstrumentBox)
{
    open (820);

    struct Case
    {
        ComboBox& box;
        const char* description;
    };

    for (const auto& c : { Case { *editor().presetBox, "Presets" }, Case { editor().instrumentBox, "Instrument" } })
    {
        SCOPED_TRACE (c.description);
        auto* handler = c.box.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), AccessibilityRole::comboBox);
        EXPECT_EQ (handler->getDescription(), c.description);
        EXPECT_EQ (c.box.getTitle(), c.description);

        // The box's text label says the same, not the other box's word.
        for (auto* child : c.box.getChildren())
            if (auto* label = dynamic_cast<Label*> (child))
                EXPECT_EQ (label->getDescription(), c.description);
    }
}

TEST_F (OpenEditor, EditorsShareOneLookAndFeelInstalledAsTheDefault)
{
    open (820);
    auto* shared = &editor().lookAndFeel.get();
    EXPECT_EQ (&LookAndFeel::getDefaultLookAndFeel(), shared);
    EXPECT_EQ (&editor().presetBox->getLookAndFeel(), shared);
    EXPECT_EQ (&editor().keyboard->getLookAndFeel(), shared);

    HalcyraAudioProcessor second;
    second.windowSize = 600;
    {
        EditorWindow other (second);
        EXPECT_EQ (&other.editor().lookAndFeel.get(), shared);
        EXPECT_FLOAT_EQ (shared->fontHeight, 15.0f * 256.0f / 350.0f); // the last layout sets it for both
    }
    EXPECT_EQ (&LookAndFeel::getDefaultLookAndFeel(), shared);

    window.reset();
    EXPECT_EQ (dynamic_cast<UserInterface*> (&LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST_F (OpenEditor, ASourceHandleDraggedOntoAKnobFillsItsFirstFreeSlot)
{
    open (820);
    auto& e = editor();
    setParameter ("cutoffMS1", 0.0f);
    setParameter ("cutoffMS2", 0.0f);

    struct Drag { ModulationSourceDragger& handle; const char* slot; int source; };
    for (const auto& d : { Drag { e.touchDragger, "cutoffMS1", 5 }, Drag { e.velocityDragger, "cutoffMS2", 8 } })
    {
        SCOPED_TRACE (d.slot);
        window->mouseDown (d.handle, d.handle.getLocalBounds().getCentre());
        window->dragTo (e.cutoffKnob.slider, e.cutoffKnob.slider.getLocalBounds().getCentre());
        window->mouseUp (e.cutoffKnob.slider, e.cutoffKnob.slider.getLocalBounds().getCentre());
        dispatchPending (50);
        EXPECT_EQ ((int) parameter (d.slot), d.source);
    }

    // Both slots taken: the knob refuses a third source.
    window->mouseDown (e.keyDragger, e.keyDragger.getLocalBounds().getCentre());
    window->dragTo (e.cutoffKnob.slider, e.cutoffKnob.slider.getLocalBounds().getCentre());
    window->mouseUp (e.cutoffKnob.slider, e.cutoffKnob.slider.getLocalBounds().getCentre());
    dispatchPending (50);
    EXPECT_EQ ((int) parameter ("cutoffMS1"), 5);
    EXPECT_EQ ((int) parameter ("cutoffMS2"), 8);
}

TEST_F (OpenEditor, ThePictureDrawnFollowsTheInstrument)
{
    open (820);
    const Rectangle<int> pictureArea (10, 50, 305, 140);

    const auto pictureFor = [&] (int instrument)
    {
        setParameter ("inst", (float) instrument);
        dispatchPending (20);
        return window->snapshot().getClippedImage (pictureArea).createCopy();
    };

    const auto differ = [] (const Image& a, const Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    };

    const auto typewriter = pictureFor (0);
    EXPECT_EQ (differ (typewriter, pictureFor (7)), 0);   // "Typewriter Bells"
    EXPECT_EQ (differ (typewriter, pictureFor (8)), 0);   // "Typewriter Buzz"

    const auto drumKit = pictureFor (6);                   // "Voltage Kit"
    EXPECT_GT (differ (typewriter, drumKit), 1000);
    EXPECT_EQ (differ (drumKit, pictureFor (3)), 0);
    EXPECT_GT (differ (drumKit, pictureFor (1)), 1000);
    EXPECT_GT (differ (pictureFor (1), pictureFor (2)), 1000);
}

namespace
{
FileBrowserComponent* findSaveBrowser (Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* browser = dynamic_cast<FileBrowserComponent*> (child); browser != nullptr && browser->isShowing())
            return browser;
        if (auto* found = findSaveBrowser (*child))
            return found;
    }
    return nullptr;
}
}

TEST_F (OpenEditor, TheSaveDialogFitsTheEditorAndTakesTheNameTypedAtOnce)
{
    // The editor's design width and its smallest one.
    for (const auto width : { 820, 410 })
    {
        SCOPED_TRACE (width);
        open (width);
        auto& e = editor();
        const auto userFolder = processor().getUserFolder();
        ASSERT_TRUE (userFolder.createDirectory());
        const String name ("Typed" + String (width));

        // The save button opens the dialog over the editor; a person types a
        // name and presses Return, without clicking into the dialog first.
        window->click (*e.saveButton);
        ASSERT_TRUE (dispatchUntil ([&] { return findSaveBrowser (e) != nullptr; }, 5000));
        auto* dialog = findSaveBrowser (e)->findParentComponentOfClass<FileChooserDialogBox>();
        ASSERT_NE (dialog, nullptr);
        EXPECT_TRUE (e.getLocalBounds().contains (e.getLocalArea (dialog->getParentComponent(), dialog->getBounds())))
            << dialog->getBounds().toString();

        for (auto c : name)
            window->type (KeyPress ((int) c, {}, c));
        auto* field = dynamic_cast<TextEditor*> (Component::getCurrentlyFocusedComponent());
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), name);
        EXPECT_TRUE (e.getScreenBounds().contains (field->getScreenBounds())) << field->getScreenBounds().toString();
        window->type (KeyPress (KeyPress::returnKey));

        const auto saved = userFolder.getChildFile (name + ".PlinkoraPreset");
        EXPECT_TRUE (dispatchUntil ([&] { return saved.existsAsFile(); }, 5000));
        EXPECT_TRUE (dispatchUntil ([&] { return findSaveBrowser (e) == nullptr; }, 5000));
        EXPECT_EQ (processor().getPresetName(), name);
        window.reset();
    }
}

TEST_F (OpenEditor, SaveDeleteAndRandomButtonsReachThePresetManager)
{
    open (820);
    auto& e = editor();

    // Save: the save dialog, over this editor; the file chosen is written.
    const auto chosen = processor().getUserFolder().getChildFile ("Mine.PlinkoraPreset");
    int dialogsOpened = 0;
    processor().setSaveDialogLauncher ([&] (FileChooser&, int, std::function<void (const File&)> onChosen)
    {
        ++dialogsOpened;
        onChosen (chosen);
    });
    window->click (*e.saveButton);
    EXPECT_EQ (dialogsOpened, 1);
    ASSERT_TRUE (chosen.existsAsFile());
    EXPECT_EQ (processor().getPresetName(), "Mine");

    // Delete: the confirmation over the editor; "Delete" removes the file.
    window->click (*e.deleteButton);
    ASSERT_TRUE (dispatchUntil ([&] { return window->findDialog() != nullptr; }, 2000));
    EXPECT_EQ (window->findDialog()->getBounds(), e.getLocalBounds());
    window->type (KeyPress (KeyPress::returnKey));
    EXPECT_TRUE (dispatchUntil ([&] { return ! chosen.exists(); }, 2000));

    // Random: new values for the sound parameters, the instrument kept.
    setParameter ("inst", 4.0f);
    const auto before = processor().apvts.copyState();
    window->click (*e.randomButton);
    EXPECT_EQ ((int) parameter ("inst"), 4);
    int changed = 0;
    for (const auto* id : { "cutoff", "res", "drive", "offset", "sRate", "bits", "size", "mix" })
        changed += std::abs ((float) (double) before.getChildWithProperty ("id", id).getProperty ("value") - parameter (id)) > 1.0e-6f ? 1 : 0;
    EXPECT_GE (changed, 6);
}
