// The look-and-feel's palette, colour table, fonts and shared instance.

#include <gtest/gtest.h>

#include "support/ImageProbe.h"
#include "ui/UserInterface.h"

#include <BinaryData.h>

using namespace juce;

namespace
{
/** Restores the framework's own default look-and-feel and forgets resolved
    fonts, so no test sees another test's typeface. */
struct UserInterfaceTest : ::testing::Test
{
    // Runs after the test body has returned, so its local look-and-feel is already gone by now. It
    // also runs when an ASSERT ends the body early, which is why the tests that install a default
    // need no clean-up of their own.
    void TearDown() override
    {
        LookAndFeel::setDefaultLookAndFeel (nullptr);
        Typeface::clearTypefaceCache();
    }
};

/** The number of pixels that are not the backdrop after drawing a text. */
int inkOfText (const String& text, Font font)
{
    // White text on a black image leaves glyph ink as the only thing that can differ from the
    // backdrop, so the count shows whether the font really drew something.
    auto image = PlinkoraTest::drawOver (200, 40, Colours::black, [&] (Graphics& g) {
        g.setColour (Colours::white);
        g.setFont (font);
        g.drawText (text, 0, 0, 200, 40, Justification::centred);
    });
    return PlinkoraTest::countDiffering (image, Colours::black, 20);
}
} // namespace

TEST_F (UserInterfaceTest, PaletteHoldsTheEightSourceColoursInSourceOrder)
{
    // Sources count from 1 because 0 stands for an empty slot, while the palette counts from 0.
    // Source 5 is therefore palette[4], 0xFF9BF6FF.
    const struct { int source; uint32 argb; } cases[] = {
        { 1, 0xFFFFADAD }, { 2, 0xFFFFD6A5 }, { 3, 0xFFFDFFB6 }, { 4, 0xFFCAFFBF },
        { 5, 0xFF9BF6FF }, { 6, 0xFFA0C4FF }, { 7, 0xFFBDB2FF }, { 8, 0xFFFFC6FF },
    };

    UserInterface ui;
    // An ASSERT, because the loop below indexes up to palette[7] and must not run on a shorter
    // palette.
    ASSERT_EQ (ui.palette.size(), 8u);
    for (auto& c : cases)
        EXPECT_EQ (ui.palette[(size_t) c.source - 1].getARGB(), c.argb) << "source " << c.source;
}

TEST_F (UserInterfaceTest, ColourTableSetsMenusBubblesTextBoxesAndTheKeyboardScrollBar)
{
    // Values are compared as whole ARGB words, so 0x00000000 and 0x00FFFFFF are different entries
    // although both are fully transparent. 0x801C75BC is the menu blue at about half opacity (0x80
    // of 0xFF).
    const struct { int id; uint32 argb; const char* name; } cases[] = {
        { Slider::textBoxBackgroundColourId, 0x00000000, "slider text box background" },
        { Slider::textBoxHighlightColourId, 0x00000000, "slider text box highlight" },
        { Slider::textBoxOutlineColourId, 0x00000000, "slider text box outline" },
        { PopupMenu::backgroundColourId, 0xFFFFFFFF, "menu background" },
        { PopupMenu::textColourId, 0xFF1C75BC, "menu text" },
        { PopupMenu::headerTextColourId, 0xFF1C75BC, "menu header" },
        { PopupMenu::highlightedTextColourId, 0xFFFFFFFF, "menu highlighted text" },
        { PopupMenu::highlightedBackgroundColourId, 0xFF1C75BC, "menu highlight" },
        { BubbleComponent::outlineColourId, 0xFFFFFFFF, "bubble outline" },
        { BubbleComponent::backgroundColourId, 0xFF1C75BC, "bubble background" },
        { MPEKeyboardComponent::noteCircleFillColourId, 0x801C75BC, "keyboard note circle" },
        { TextEditor::outlineColourId, 0x00FFFFFF, "text editor outline" },
        { TextEditor::focusedOutlineColourId, 0x00FFFFFF, "text editor focused outline" },
        // Read back from the keyboard's own colours, which carry the V4 defaults.
        { ScrollBar::backgroundColourId, 0xFF1A1C27, "scroll bar background" },
        { ScrollBar::thumbColourId, 0x99F1F1F1, "scroll bar thumb" },
    };

    UserInterface ui;
    for (auto& c : cases)
    {
        // Asked before the lookup because findColour answers black for an id that has no entry.
        // This check tells a missing entry apart from a wrong colour.
        EXPECT_TRUE (ui.isColourSpecified (c.id)) << c.name;
        EXPECT_EQ (ui.findColour (c.id).getARGB(), c.argb) << c.name;
    }

    // The two literals in the table would not show that the colours belong together. These
    // comparisons tie the scroll bar to the keyboard, so changing the key colours on one side only
    // fails here.
    EXPECT_EQ (ui.findColour (ScrollBar::backgroundColourId), ui.findColour (MPEKeyboardComponent::whiteNoteColourId));
    EXPECT_EQ (ui.findColour (ScrollBar::thumbColourId), ui.findColour (MPEKeyboardComponent::blackNoteColourId));
}

TEST_F (UserInterfaceTest, EveryFontLookupYieldsTheEmbeddedTypeface)
{
    UserInterface ui;
    ASSERT_NE (ui.typeface, nullptr);
    EXPECT_EQ (ui.typeface->getName(), "Kavivanar");

    // Builds new Font objects on each call, because a Font remembers the typeface it first
    // resolved. Reusing the first list would show the typefaces found before installation.
    const auto makeFonts = [] {
        return std::vector<Font> {
            Font(),
            Font (30.0f, Font::bold),
            Font (12.0f, Font::italic | Font::underlined),
            Font (Font::getDefaultMonospacedFontName(), 10.0f, Font::plain),
            Font (Font::getDefaultSerifFontName(), 18.0f, Font::bold),
            Font ("DejaVu Sans", 14.0f, Font::plain),
            Font ("No Such Family", 9.0f, Font::plain),
        };
    };

    // Fonts that the framework resolved before the look-and-feel came ...
    for (auto& font : makeFonts())
        ASSERT_NE (font.getTypefacePtr(), nullptr);

    // The earlier loop has already resolved these same names and styles, so a stale entry in the
    // framework's typeface cache would show up in the checks below. The temporary component lives
    // only until the end of this statement.
    ui.installAsDefault (*std::make_unique<Component>());

    // ... and fonts of any name or style made afterwards all use it.
    for (auto& font : makeFonts())
    {
        EXPECT_EQ (ui.getTypefaceForFont (font), ui.typeface) << font.toString();
        // What the framework resolves when it lays text out.
        EXPECT_EQ (font.getTypefacePtr(), ui.typeface) << font.toString();
    }
}

TEST_F (UserInterfaceTest, FontsArePlainAtFontHeightWhateverTheControlsSize)
{
    UserInterface ui;
    // Matches none of the control heights below, so a font height taken from the control instead
    // of this field would be noticed.
    ui.fontHeight = 23.5f;

    TextButton button;
    ComboBox box;
    Label label;

    // 0 covers a control that has not been laid out yet, and 10 and 200 lie well to either side of
    // the font height.
    for (int controlHeight : { 0, 10, 30, 200 })
    {
        button.setSize (80, controlHeight);
        box.setSize (80, controlHeight);
        label.setSize (80, controlHeight);

        const Font fonts[] = { ui.getTextButtonFont (button, controlHeight), ui.getPopupMenuFont(),
                               ui.getComboBoxFont (box), ui.getLabelFont (label) };

        for (auto& font : fonts)
        {
            EXPECT_FLOAT_EQ (font.getHeight(), 23.5f) << "control height " << controlHeight;
            EXPECT_EQ (font.getStyleFlags(), (int) Font::plain);
            // The fonts carry the generic sans-serif name, not the embedded face's. The embedded
            // typeface comes in only when the look-and-feel resolves the font, as the next check
            // shows.
            EXPECT_EQ (font.getTypefaceName(), Font::getDefaultSansSerifFontName());
            EXPECT_EQ (ui.getTypefaceForFont (font), ui.typeface);
        }
    }
}

TEST_F (UserInterfaceTest, WithoutTheEmbeddedTypefaceTextUsesTheFrameworksOwn)
{
    // Font data that does not load leaves the typeface empty ...
    const char notAFont[] = "this is not a TrueType font, just some bytes of text";
    EXPECT_EQ (UserInterface::createTypeface (notAFont, sizeof (notAFont)), nullptr);
    EXPECT_EQ (UserInterface::createTypeface (nullptr, 0), nullptr);
    // The counter-check: real font data does load, so the two null results above come from their
    // input.
    EXPECT_NE (UserInterface::createTypeface (BinaryData::KavivanarRegular_ttf,
                                              (size_t) BinaryData::KavivanarRegular_ttfSize), nullptr);

    UserInterface ui;
    // Replaces the typeface the constructor loaded with a null one, which puts the look-and-feel
    // in the state that a failed load leaves.
    ui.typeface = UserInterface::createTypeface (notAFont, sizeof (notAFont));
    ui.installAsDefault (*std::make_unique<Component>());

    // ... and every font still gets a typeface that draws.
    for (auto& font : { Font(), Font (20.0f, Font::bold), ui.getLabelFont (*std::make_unique<Label>()) })
    {
        auto face = ui.getTypefaceForFont (font);
        ASSERT_NE (face, nullptr) << font.toString();
        EXPECT_FALSE (face->getName().isEmpty()) << font.toString();
        EXPECT_GT (font.getStringWidth ("Plinkora"), 0) << font.toString();
        // A font can report a text width and still draw nothing, so the pixels are counted as
        // well.
        EXPECT_GT (inkOfText ("Plinkora", font), 20) << font.toString();
    }
}

TEST_F (UserInterfaceTest, ZoomIconIsMadeFromTheEmbeddedImage)
{
    UserInterface ui;
    ASSERT_NE (ui.zoomIcon, nullptr);
    EXPECT_FALSE (ui.zoomIcon->getDrawableBounds().isEmpty());
}

TEST_F (UserInterfaceTest, EditorsShareOneInstanceThatGoesWithTheLast)
{
    // Each holder sits in a unique_ptr so that the test can release them one at a time, as closing
    // editors would.
    auto first = std::make_unique<SharedResourcePointer<UserInterface>>();
    auto second = std::make_unique<SharedResourcePointer<UserInterface>>();
    // A borrowed pointer, valid only while one of the holders lives. It must not be dereferenced
    // after the second reset.
    auto* shared = &first->get();
    EXPECT_EQ (&second->get(), shared);

    shared->installAsDefault (*std::make_unique<Component>());
    shared->fontHeight = 31.0f;

    // Closing one editor leaves the other's menus and dialogs as they were.
    first.reset();
    EXPECT_EQ (&LookAndFeel::getDefaultLookAndFeel(), shared);
    EXPECT_FLOAT_EQ (second->get().fontHeight, 31.0f);
    EXPECT_EQ (LookAndFeel::getDefaultLookAndFeel().findColour (PopupMenu::backgroundColourId), Colours::white);

    // Closing both destroys it; the framework falls back to its own.
    second.reset();
    // Checks the type and not the address, since the shared instance has been destroyed by now.
    EXPECT_EQ (dynamic_cast<UserInterface*> (&LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_NE (LookAndFeel::getDefaultLookAndFeel().findColour (PopupMenu::backgroundColourId), Colours::white);

    // With no holder left, this one creates a new instance. Its font height is the constructor's
    // default and not the 31 set above.
    SharedResourcePointer<UserInterface> next;
    EXPECT_FLOAT_EQ (next->fontHeight, UserInterface().fontHeight);
}

TEST_F (UserInterfaceTest, InstallingTellsChildrenThatExistAlready)
{
    // An editor's children exist before the look-and-feel is installed: a
    // slider's text box takes its colours when it is made.
    Component editor;
    Slider knob (Slider::RotaryHorizontalVerticalDrag, Slider::TextBoxBelow);
    editor.addAndMakeVisible (knob);
    editor.setSize (100, 100);
    knob.setBounds (editor.getLocalBounds());

    // Looks the text box up afresh on each call, because the slider replaces it when its
    // look-and-feel changes and a stored pointer would dangle.
    auto textBox = [&] { return dynamic_cast<Label*> (knob.getChildComponent (0)); };
    ASSERT_NE (textBox(), nullptr);
    // Without a visible outline at the start, the transparent one expected after installation
    // would prove nothing.
    ASSERT_NE (textBox()->findColour (Label::outlineColourId).getAlpha(), 0) << "the framework's outline to begin with";

    UserInterface ui;
    ui.installAsDefault (editor);

    EXPECT_EQ (&LookAndFeel::getDefaultLookAndFeel(), &ui);
    ASSERT_NE (textBox(), nullptr);
    EXPECT_EQ (textBox()->findColour (Label::outlineColourId).getARGB(), 0x00000000u);
    EXPECT_EQ (textBox()->findColour (Label::backgroundColourId).getARGB(), 0x00000000u);

    editor.removeAllChildren();
}

TEST_F (UserInterfaceTest, MenusOpenInsideTheParentComponentOfTheirOptions)
{
    UserInterface ui;
    Component parent;

    // With a null parent the framework opens the menu in a desktop window of its own.
    EXPECT_EQ (ui.getParentComponentForMenuOptions (PopupMenu::Options()), nullptr);
    EXPECT_EQ (ui.getParentComponentForMenuOptions (PopupMenu::Options().withParentComponent (&parent)), &parent);
}
