/*
 * Shows a MessageWindow over components of several sizes and checks its layout, its pixels and how
 * it is answered. A result travels through the modal callback into a shared optional, and both the
 * result and the window's deletion arrive through the message loop, so the tests dispatch messages
 * before they look. The right button and Return give 1; the left button, Escape and the loss of
 * the parent give 0. A raw pointer to a modal window is good until the dialog is dismissed; after
 * that the SafePointer tells whether it is gone.
 */
#include <gtest/gtest.h>

#include "content/MessageWindow.h"
#include "support/DisplayTurn.h"
#include "support/MessageLoop.h"

#include <optional>

using namespace juce;
using PlinkoraTest::dispatchPending;
using PlinkoraTest::dispatchUntil;

namespace
{
const Colour background (0xff203040);
const Colour outline (0xff00ff00);
const Colour text (0xffff0000);

// Looks at direct children and matches the whole label, so a test that changes the button texts
// has to search for the new ones. Returns null when no label fits, which callers assert on before
// use.
TextButton* findButton (Component& parent, const String& buttonText)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<TextButton*> (child))
            if (button->getButtonText() == buttonText)
                return button;

    return nullptr;
}

/** An 820 by 600 editor stand-in showing the download question the way the
    callers do: new, child of the editor, whole area, modal, deleted when dismissed. */
class OpenDialog : public ::testing::Test
{
protected:
    void SetUp() override { open(); }
    void TearDown() override { close(); }

    void open()
    {
        editor = std::make_unique<Component>();
        editor->setSize (820, 600);
        // A fresh optional for each dialog: empty means not answered yet, which 0 could not
        // express because 0 is a real answer. The callback holds its own share, so a late answer
        // writes to live memory even if the fixture has moved on to another dialog.
        result = std::make_shared<std::optional<int>>();

        window = new MessageWindow();
        editor->addAndMakeVisible (window);
        window->setMessage ("Download Content", "Download required sample data?", "I don't want sound!", "Download");
        window->setBoundsRelative (0, 0, 1, 1);
        window->enterModalState (true, ModalCallbackFunction::create ([r = result] (int value) { *r = value; }), true);
        safeWindow = window;
    }

    void close()
    {
        if (safeWindow != nullptr)
            safeWindow->exitModalState (0);

        // Dismissal is finished by the message loop, so the wait must come before the editor goes;
        // otherwise the window would lose its parent while still waiting to be deleted.
        EXPECT_TRUE (dispatchUntil ([this] { return safeWindow == nullptr; }));
        editor.reset();
    }

    std::unique_ptr<Component> editor;
    MessageWindow* window = nullptr;
    Component::SafePointer<MessageWindow> safeWindow;
    std::shared_ptr<std::optional<int>> result;
};
}

TEST_F (OpenDialog, LaysOutButtonsAndFieldAroundTheTextArea)
{
    auto* left = findButton (*window, "I don't want sound!");
    auto* right = findButton (*window, "Download");
    ASSERT_NE (left, nullptr);
    ASSERT_NE (right, nullptr);

    // The row is 250 wide and centred: 820 / 2 - 125 = 285, and the right button ends at 435 + 100
    // = 535, the same edge as the field. That leaves 50 between the buttons.
    EXPECT_EQ (left->getBounds(), Rectangle<int> (285, 220, 100, 25));
    EXPECT_EQ (right->getBounds(), Rectangle<int> (435, 220, 100, 25));
    EXPECT_TRUE (left->isVisible() && right->isVisible());

    for (auto* child : window->getChildren())
        if (auto* field = dynamic_cast<TextEditor*> (child))
        {
            EXPECT_EQ (field->getBounds(), Rectangle<int> (285, 175, 250, 25));
            EXPECT_FALSE (field->isVisible());
        }
}

TEST_F (OpenDialog, PaintsADimmedBackgroundAndACentredPanel)
{
    window->setColour (AlertWindow::backgroundColourId, background);
    window->setColour (AlertWindow::outlineColourId, outline);
    window->setColour (AlertWindow::textColourId, text);
    // Empty title and message keep text pixels off the probed points.
    window->setMessage ("", "", "Cancel", "Delete");

    Image image (Image::ARGB, 820, 600, true);
    {
        // The Graphics lives in its own block so that drawing is finished before pixels are read.
        // Calling paint directly draws the window without its children, so no button covers the
        // panel.
        Graphics g (image);
        window->paint (g);
    }

    const Colour dim (0x80000000);
    struct Probe { int x, y; Colour expected; };
    // The probes step across each edge by one pixel. They put the panel at x 265 to 554 and y 110
    // to 264, 290 by 155 including a one-pixel outline, and (820 - 290) / 2 = 265 is what centres
    // it. Row 187 is the panel's middle row.
    const Probe probes[] = {
        { 0, 0, dim }, { 819, 599, dim },
        { 264, 187, dim }, { 265, 187, outline }, { 266, 187, background },
        { 555, 187, dim }, { 554, 187, outline }, { 553, 187, background },
        { 400, 109, dim }, { 400, 110, outline }, { 400, 111, background },
        { 400, 265, dim }, { 400, 264, outline }, { 400, 263, background },
    };

    for (const auto& p : probes)
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), p.expected.getARGB()) << "at " << p.x << ", " << p.y;
}

TEST_F (OpenDialog, DrawsTheTitleAboveTheMessageInsideTheirAreas)
{
    window->setColour (AlertWindow::backgroundColourId, background);
    window->setColour (AlertWindow::textColourId, text);
    // Over 500 characters press the message against the limits of its area; the ink must still end
    // above the buttons at 220.
    window->setMessage ("Delete Preset",
                        "Are you sure you want to delete this preset? " + String::repeatedString ("It will be gone for good. ", 20),
                        "Cancel", "Delete");

    Image image (Image::ARGB, 820, 600, true);
    {
        Graphics g (image);
        window->paint (g);
    }

    // Any pixel inside the panel that is neither panel nor outline colour is text.
    Rectangle<int> inked;
    int titleRows = 0, messageRows = 0;
    // The scan covers the inside of the outline, x 266 to 553 and y 111 to 263, so the outline
    // needs no colour of its own here.
    for (int y = 111; y < 264; ++y)
    {
        bool rowInked = false;
        for (int x = 266; x < 554; ++x)
        {
            if (image.getPixelAt (x, y) != background)
            {
                inked = inked.isEmpty() ? Rectangle<int> (x, y, 1, 1) : inked.getUnion ({ x, y, 1, 1 });
                rowInked = true;
            }
        }
        // Row 155 divides the two texts: ink above it counts as title, ink from there down as
        // message.
        if (rowInked)
            ++(y < 155 ? titleRows : messageRows);
    }

    EXPECT_GT (titleRows, 0);
    EXPECT_GT (messageRows, 0);
    EXPECT_TRUE (Rectangle<int> (285, 130, 250, 90).contains (inked)) << inked.toString();
}

TEST_F (OpenDialog, ReturnAndEscapeWithoutModifiersPressTheButtons)
{
    struct Case { const char* name; KeyPress key; bool handled; std::optional<int> result; };
    const Case cases[] = {
        { "Return", KeyPress (KeyPress::returnKey), true, 1 },
        { "Escape", KeyPress (KeyPress::escapeKey), true, 0 },
        { "Shift+Return", KeyPress (KeyPress::returnKey, ModifierKeys::shiftModifier, 0), false, std::nullopt },
        { "Ctrl+Escape", KeyPress (KeyPress::escapeKey, ModifierKeys::ctrlModifier, 0), false, std::nullopt },
        { "Command+Return", KeyPress (KeyPress::returnKey, ModifierKeys::commandModifier, 0), false, std::nullopt },
        { "Alt+Escape", KeyPress (KeyPress::escapeKey, ModifierKeys::altModifier, 0), false, std::nullopt },
        { "Space", KeyPress (KeyPress::spaceKey), false, std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case needs an open, unanswered dialog, and an answered one deletes itself. The last
        // one is left to TearDown.
        close();
        open();

        EXPECT_EQ (window->keyPressed (c.key, window), c.handled);

        if (c.result.has_value())
        {
            ASSERT_TRUE (dispatchUntil ([this] { return result->has_value(); }));
            EXPECT_EQ (*result, c.result);
            EXPECT_TRUE (dispatchUntil ([this] { return safeWindow == nullptr; })) << "the dialog deletes itself";
        }
        else
        {
            // Delivers whatever the key might have posted, since an answer that arrives late would
            // otherwise be missed.
            dispatchPending();
            EXPECT_FALSE (result->has_value());
            EXPECT_TRUE (window->isCurrentlyModal());
        }
    }
}

TEST_F (OpenDialog, AButtonClickEndsTheDialogWithItsResult)
{
    struct Case { const char* button; int result; };
    const Case cases[] = { { "I don't want sound!", 0 }, { "Download", 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        close();
        open();

        auto* button = findButton (*window, c.button);
        ASSERT_NE (button, nullptr);
        // triggerClick posts the click rather than running it, so the result is not there until
        // messages were dispatched.
        button->triggerClick();

        ASSERT_TRUE (dispatchUntil ([this] { return result->has_value(); }));
        EXPECT_EQ (**result, c.result);
        EXPECT_TRUE (dispatchUntil ([this] { return safeWindow == nullptr; }));
    }
}

TEST_F (OpenDialog, ClosingTheParentEndsTheDialogWithZeroAndDeletesTheWindow)
{
    // Deletes the parent under an open dialog. A JUCE component does not own its children, so the
    // window has to notice the loss and end itself.
    editor.reset();

    ASSERT_TRUE (dispatchUntil ([this] { return result->has_value(); }));
    EXPECT_EQ (**result, 0);
    EXPECT_TRUE (dispatchUntil ([this] { return safeWindow == nullptr; })) << "the window leaked";
}

TEST (MessageWindow, AWindowThatIsNotModalIsLeftToItsOwner)
{
    auto parent = std::make_unique<Component>();
    // Lives on the stack and never turns modal, so a window that deleted itself on losing its
    // parent would free memory it does not own.
    MessageWindow member;
    Component::SafePointer<MessageWindow> safe (&member);
    parent->addChildComponent (member);

    parent.reset();
    dispatchPending();

    EXPECT_NE (safe, nullptr);
}

TEST (MessageWindow, KeysTypedIntoTheEditorWindowAnswerTheDialog)
{
    struct Case { const char* name; KeyPress key; int result; };
    const Case cases[] = { { "Return", KeyPress (KeyPress::returnKey), 1 },
                           { "Escape", KeyPress (KeyPress::escapeKey), 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlinkoraTest::ScopedDisplayTurn displayTurn;
        auto editor = std::make_unique<Component>();
        editor->setSize (820, 600);
        // Gives the editor a native window and thereby the peer that the key is sent through
        // below.
        editor->addToDesktop (0);
        editor->setVisible (true);

        auto result = std::make_shared<std::optional<int>>();
        auto* window = new MessageWindow();
        editor->addAndMakeVisible (window);
        window->setMessage ("Delete Preset", "Are you sure you want to delete 'Mine'?", "Cancel", "Delete");
        window->setBoundsRelative (0, 0, 1, 1);
        window->enterModalState (true, ModalCallbackFunction::create ([result] (int value) { *result = value; }), true);
        dispatchPending();

        // The key goes where the window system sends it: to the focused component.
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        peer->handleKeyPress (c.key);

        ASSERT_TRUE (dispatchUntil ([&] { return result->has_value(); }));
        EXPECT_EQ (**result, c.result);
    }
}

TEST (MessageWindow, PanelAndTitleStayInsideEveryEditorSize)
{
    struct Case
    {
        int width, height;
        // The expected tops fit height / 3 - 90, rounded down and held at 0: 600 gives 110, 350
        // gives 116 - 90 = 26, and 175 would give 58 - 90, which is negative.
        int panelTop; // where the panel's outline starts
    };

    // The editor's smallest window, its design size, and a tall window,
    // where the panel keeps its place a third of the way down.
    const Case cases[] = { { 410, 175, 0 }, { 820, 350, 26 }, { 820, 600, 110 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (String (c.width) + " x " + String (c.height));
        Component editor;
        editor.setSize (c.width, c.height);
        MessageWindow window;
        editor.addAndMakeVisible (window);
        window.setColour (AlertWindow::backgroundColourId, background);
        window.setColour (AlertWindow::outlineColourId, outline);
        window.setColour (AlertWindow::textColourId, text);
        window.setMessage ("Download Content", "", "I don't want sound!", "Download");
        window.setBoundsRelative (0, 0, 1, 1);

        // Unlike a direct paint call, the snapshot includes the children. The middle column falls
        // between the two buttons, so it meets the outline colour at the top and bottom edges of
        // the panel.
        const auto image = window.createComponentSnapshot (window.getLocalBounds());
        const auto centreX = c.width / 2;

        // The panel's frame, read down the middle column.
        int top = -1, bottom = -1;
        for (int y = 0; y < c.height; ++y)
            if (image.getPixelAt (centreX, y) == outline)
            {
                if (top < 0)
                    top = y;
                bottom = y;
            }

        EXPECT_EQ (top, c.panelTop);
        EXPECT_EQ (bottom - top + 1, 155);
        ASSERT_LT (bottom, c.height);

        // The title: every inked pixel of the panel above the buttons, all of
        // it inside the panel, and whole (a 20-pixel font is over ten rows).
        auto* left = findButton (window, "I don't want sound!");
        ASSERT_NE (left, nullptr);
        EXPECT_GT (left->getY(), top);
        EXPECT_LT (left->getBottom(), bottom);

        Rectangle<int> inked;
        // The columns are the panel's inside, 290 - 2 = 288 wide, hence 144 to either side.
        // Stopping at the button's top keeps the buttons out of the measure.
        for (int y = top + 1; y < left->getY(); ++y)
            for (int x = centreX - 144; x < centreX + 144; ++x)
                if (image.getPixelAt (x, y) != background)
                    inked = inked.isEmpty() ? Rectangle<int> (x, y, 1, 1) : inked.getUnion ({ x, y, 1, 1 });

        EXPECT_GE (inked.getHeight(), 10) << inked.toString();
        EXPECT_GT (inked.getY(), top + 2) << inked.toString();
        EXPECT_LT (inked.getBottom(), left->getY()) << inked.toString();
    }
}
