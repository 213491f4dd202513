/*
 * Runs saving and deleting through the same steps a user takes, with fileToChoose standing in for
 * the file chooser's answer. savePreset adds the extension where needed, asks before it replaces a
 * file the chooser did not ask about, and takes the new name only once the file is written.
 * deletePreset goes by the current preset name and opens its dialog only for a file directly in
 * the user folder. Both dialogs are child components that answer later, so the tests find them in
 * the editor and dispatch messages until they are gone.
 */
#include "support/PresetFixture.h"

#include "content/MessageWindow.h"
#include "support/DisplayTurn.h"
#include "support/MessageLoop.h"
#include "support/StdoutCapture.h"

using namespace juce;
using PlinkoraTest::PresetFixture;

namespace
{
    // Looks at direct children only. The tests also use a null result as the sign that the dialog
    // has closed or was never opened.
    MessageWindow* findDialog (Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* window = dynamic_cast<MessageWindow*> (child))
                return window;

        return nullptr;
    }

    // Matches the exact button text among the direct children. Callers that use the result at once
    // rely on the dialog having that button.
    TextButton* findButton (Component& parent, const String& text)
    {
        for (auto* child : parent.getChildren())
            if (auto* button = dynamic_cast<TextButton*> (child))
                if (button->getButtonText() == text)
                    return button;

        return nullptr;
    }

    /** An editor stand-in that holds the delete dialog. */
    struct Editor : Component
    {
        // The dialogs are expected to cover the editor's local bounds, so it needs a real size.
        Editor() { setSize (820, 600); }
    };
}

using PresetSave = PresetFixture;
using PresetDelete = PresetFixture;

TEST_F (PresetSave, SavingOverAnExistingPresetWritesExactlyTheNewDocument)
{
    attachComboBox();
    const auto file = writeProductFile ("User Presets/Mine.PlinkoraPreset", "old content that is much longer than nothing");

    change ("cutoff", 4321.0f);
    fileToChoose = file;
    Editor editor;
    processor->savePreset (editor);

    EXPECT_EQ (dialogFlags, FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles
                              | FileBrowserComponent::warnAboutOverwriting);
    // The same flags as a number: 2 for saveMode, 4 for canSelectFiles and 128 for
    // warnAboutOverwriting.
    EXPECT_EQ (dialogFlags, 134);
    // The whole file is compared, so nothing of the old content may remain before or after the new
    // document.
    EXPECT_EQ (file.loadFileAsString(), currentDocument());
    EXPECT_EQ (name(), "Mine");
    EXPECT_EQ (userFolder().findChildFiles (File::findFiles, false).size(), 1) << "no temporary file stays behind";
    EXPECT_TRUE (PlinkoraTest::describeMenu (*box->getRootMenu()).endsWith ("User[Mine=22]"));

    // The saved file loads back.
    change ("cutoff", 100.0f);
    // The cutoff was moved to 100 just before, so 4321 can only come from the saved file.
    processor->loadPreset ("Mine", true);
    EXPECT_FLOAT_EQ (tree().getRawParameterValue ("cutoff")->load(), 4321.0f);
}

TEST_F (PresetSave, CancellingChangesNothing)
{
    const auto file = writeProductFile ("User Presets/Kept.PlinkoraPreset", "kept");
    // An empty File is the chooser's answer when the user cancels.
    fileToChoose = File();
    Editor editor;
    processor->savePreset (editor);

    EXPECT_EQ (dialogsOpened, 1);
    EXPECT_EQ (file.loadFileAsString(), "kept");
    // Searches subfolders as well, so a stray file anywhere below the user folder would raise the
    // count.
    EXPECT_EQ (userFolder().findChildFiles (File::findFiles, true).size(), 1);
    EXPECT_EQ (name(), "Init");
}

TEST_F (PresetSave, TheExtensionIsAddedWhenTheChosenNameLacksIt)
{
    struct Case { const char* chosen; const char* written; const char* presetName; };
    // "Version 1.2" shows that the part after the last dot is not taken for an extension to
    // replace, while the lower-case extension is rewritten in its exact spelling.
    const Case cases[] = {
        { "Plain", "Plain.PlinkoraPreset", "Plain" },
        { "Version 1.2", "Version 1.2.PlinkoraPreset", "Version 1.2" },
        { "Lower.plinkorapreset", "Lower.PlinkoraPreset", "Lower" },
        { "Right.PlinkoraPreset", "Right.PlinkoraPreset", "Right" },
    };

    Editor editor;

    for (const auto& c : cases)
    {
        fileToChoose = userFolder().getChildFile (c.chosen);
        processor->savePreset (editor);

        EXPECT_TRUE (userFolder().getChildFile (c.written).existsAsFile()) << c.chosen;
        EXPECT_EQ (name(), c.presetName);
        // The file must exist under the final name only, so a chosen name that differs from it
        // must not have been created as well.
        EXPECT_TRUE (String (c.chosen) == c.written || ! userFolder().getChildFile (c.chosen).exists()) << c.chosen;
    }
}

// The file chooser warned about overwriting only the name it was given; when
// the added extension names an existing preset, the save asks first, through
// the two-button dialog answered with real key presses and mouse clicks.
TEST_F (PresetSave, WhenTheAddedExtensionNamesAnExistingPresetTheSaveAsksFirst)
{
    const auto existing = userFolder().getChildFile ("Mine.PlinkoraPreset");

    // Declared before the editor, so it is destroyed after the editor's window has gone.
    PlinkoraTest::ScopedDisplayTurn displayTurn;
    Editor editor;
    editor.addToDesktop (0);
    editor.setVisible (true);
    // The window peer exists only once the editor is on the desktop, and it is the entry point for
    // the key presses and mouse events below.
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);

    // Sends a press and, 20 ms later by its time stamp, a release at the centre of the target. The
    // peer expects positions relative to its window, so the screen position is converted first.
    auto click = [peer] (Component& target)
    {
        const auto position = peer->globalToLocal (target.getScreenBounds().getCentre().toFloat());
        const auto time = Time::currentTimeMillis();
        peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, position, ModifierKeys::leftButtonModifier,
                                MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, position, ModifierKeys(),
                                MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation, time + 20);
    };

    struct Case { const char* answer; std::function<void (MessageWindow&)> give; bool replaces; };
    // Each answer is given once by key and once by mouse: Escape and Cancel keep the old file,
    // Return and Replace overwrite it.
    const Case cases[] = {
        { "Escape", [peer] (MessageWindow&) { peer->handleKeyPress (KeyPress (KeyPress::escapeKey)); }, false },
        { "click on Cancel", [&] (MessageWindow& w) { click (*findButton (w, "Cancel")); }, false },
        { "Return", [peer] (MessageWindow&) { peer->handleKeyPress (KeyPress (KeyPress::returnKey)); }, true },
        { "click on Replace", [&] (MessageWindow& w) { click (*findButton (w, "Replace")); }, true },
    };

    float cutoff = 1000.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        ASSERT_TRUE (existing.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (existing.replaceWithText ("the user's old preset"));
        processor->setPresetName ("Before");
        // A new cutoff in each round makes the current document differ from the one saved in the
        // round before.
        change ("cutoff", cutoff += 100.0f);

        // Both names end up as "Mine.PlinkoraPreset", one by adding the extension and one by
        // correcting its case, so the chooser has not asked about that file.
        for (const auto* chosen : { "Mine", "Mine.plinkorapreset" })
        {
            SCOPED_TRACE (chosen);
            // Written again for each name, because the pass before may have replaced it.
            existing.replaceWithText ("the user's old preset");
            fileToChoose = userFolder().getChildFile (chosen);
            processor->savePreset (editor);

            // savePreset returns while the question is still open, so the dialog is already in the
            // editor and the old file must be untouched.
            auto* dialog = findDialog (editor);
            ASSERT_NE (dialog, nullptr) << "saved without asking";
            EXPECT_TRUE (dialog->isCurrentlyModal());
            EXPECT_EQ (dialog->getBounds(), editor.getLocalBounds());
            ASSERT_NE (findButton (*dialog, "Cancel"), nullptr);
            ASSERT_NE (findButton (*dialog, "Replace"), nullptr);
            EXPECT_EQ (existing.loadFileAsString(), "the user's old preset") << "replaced before the answer";

            // Runs the messages left over from opening the dialog before any input is sent to it.
            PlinkoraTest::dispatchPending();
            c.give (*dialog);
            // Closing takes further messages, so the results are checked only after the dialog has
            // left the editor.
            ASSERT_TRUE (PlinkoraTest::dispatchUntil ([&] { return findDialog (editor) == nullptr; }));

            EXPECT_EQ (existing.loadFileAsString(), c.replaces ? currentDocument() : String ("the user's old preset"));
            EXPECT_EQ (name(), c.replaces ? "Mine" : "Before");
            EXPECT_EQ (userFolder().findChildFiles (File::findFiles, false).size(), 1);
            // Puts the name back, so that "Mine" in the next pass has to come from that pass's own
            // save.
            processor->setPresetName ("Before");
        }
    }

    // A name that needs no extension was checked by the chooser itself.
    existing.replaceWithText ("the user's old preset");
    fileToChoose = existing;
    processor->savePreset (editor);
    EXPECT_EQ (findDialog (editor), nullptr);
    EXPECT_EQ (existing.loadFileAsString(), currentDocument());
}

TEST_F (PresetSave, AFailedSaveKeepsTheOldFileAndTheName)
{
    // A name at the file system's length limit: the file exists, but no
    // temporary file beside it can be made, so the write fails.
    const auto longName = String::repeatedString ("n", 240);
    // 240 letters and the 15 characters of ".PlinkoraPreset" make 255, which leaves no room for
    // the longer name of a temporary file.
    const auto file = userFolder().getChildFile (longName + ".PlinkoraPreset");
    userFolder().createDirectory();
    {
        // Written through a plain stream because replaceWithText would itself need a temporary
        // file beside this one. The inner scope closes the stream, so the content is on disk
        // before the save is tried.
        FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out << "the user's preset";
    }

    // Gives the processor a name different from the file's, so a name taken over from the failed
    // save would show.
    processor->loadPreset ("Wet Pluck", false);
    fileToChoose = file;
    Editor editor;

    PlinkoraTest::StdoutCapture capture;
    processor->savePreset (editor);
    const auto lines = capture.takeLines();

    EXPECT_EQ (file.loadFileAsString(), "the user's preset");
    EXPECT_EQ (name(), "Wet Pluck");
    // Fatal, since the next line reads the first entry.
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (lines[0].startsWith ("Could not save preset ")) << lines[0];
}

TEST_F (PresetDelete, ConfirmingDeletesOnlyTheFileInTheUserFolder)
{
    attachComboBox();
    const auto doomed = writeProductFile ("User Presets/Doomed.PlinkoraPreset", documentWith ({}));
    // Two more files share the name, one in a subfolder and one in the product folder. Deleting
    // must go by the exact place, although loading searches all of them.
    const auto sameInSub = writeProductFile ("User Presets/Sub/Doomed.PlinkoraPreset", documentWith ({}));
    const auto sameInProduct = writeProductFile ("Doomed.PlinkoraPreset", documentWith ({}));

    // Sets the current preset name, which is all that deletePreset has to find the file by.
    processor->loadPreset ("Doomed", true);
    Editor editor;
    processor->deletePreset (&editor);

    auto* dialog = findDialog (editor);
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_EQ (dialog->getBounds(), editor.getLocalBounds());
    ASSERT_NE (findButton (*dialog, "Cancel"), nullptr);
    auto* deleteButton = findButton (*dialog, "Delete");
    ASSERT_NE (deleteButton, nullptr);

    // triggerClick only posts the click, so nothing is deleted until messages are dispatched.
    deleteButton->triggerClick();
    ASSERT_TRUE (PlinkoraTest::dispatchUntil ([&] { return ! doomed.exists(); }));
    // The file may be gone before the dialog is, so its closing is awaited separately.
    EXPECT_TRUE (PlinkoraTest::dispatchUntil ([&] { return findDialog (editor) == nullptr; }));

    EXPECT_TRUE (sameInSub.existsAsFile());
    EXPECT_TRUE (sameInProduct.existsAsFile());
    EXPECT_EQ (name(), "*deleted*");
    // The menu has been rebuilt without the deleted file, and the two that remain take the ids
    // from 22 upwards.
    EXPECT_TRUE (PlinkoraTest::describeMenu (*box->getRootMenu()).endsWith ("User[Sub[Doomed=22],Doomed=23]"));

    // Well past the quiet time, so a change would mark an ordinary name. The star in "*deleted*"
    // prevents it.
    now += 10000;
    change ("mix", 40.0f);
    EXPECT_EQ (name(), "*deleted*");
}

TEST_F (PresetDelete, CancellingKeepsEverything)
{
    const auto kept = writeProductFile ("User Presets/Kept.PlinkoraPreset", documentWith ({}));
    processor->loadPreset ("Kept", true);

    Editor editor;
    processor->deletePreset (&editor);
    auto* dialog = findDialog (editor);
    ASSERT_NE (dialog, nullptr);
    // Goes through the dialog's own button, so the cancel path runs as it would for a user.
    findButton (*dialog, "Cancel")->triggerClick();

    EXPECT_TRUE (PlinkoraTest::dispatchUntil ([&] { return findDialog (editor) == nullptr; }));
    EXPECT_TRUE (kept.existsAsFile());
    EXPECT_EQ (name(), "Kept");
}

TEST_F (PresetDelete, NoDialogUnlessTheFileLiesDirectlyInTheUserFolder)
{
    const auto outside = home.getHome().getChildFile ("Outside.PlinkoraPreset");
    outside.replaceWithText ("outside");
    const auto inProduct = writeProductFile ("Doomed.PlinkoraPreset", "product");
    const auto inSub = writeProductFile ("User Presets/Sub/Doomed.PlinkoraPreset", "sub");
    writeProductFile ("User Presets/Real.PlinkoraPreset", "real");

    // Names that are not a plain file name in the user folder: a factory preset without a file,
    // relative paths into or out of subfolders, an absolute path and a marked name. "../Doomed"
    // would lead to the existing file in the product folder. Dropping 15 characters removes
    // ".PlinkoraPreset", so adding the extension again would give the full path of the outside
    // file.
    const String names[] = { "Init", "Sub/Doomed", "../Doomed", "Sub/../../Doomed", "../../../Outside",
                             outside.getFullPathName().dropLastCharacters (15), "Real*" };

    Editor editor;

    for (const auto& presetName : names)
    {
        processor->setPresetName (presetName);
        processor->deletePreset (&editor);
        EXPECT_EQ (findDialog (editor), nullptr) << presetName;
    }

    processor->setPresetName ("Real");
    // The name now fits an existing file, but without a parent there is nowhere to show the
    // question, so no dialog may open.
    processor->deletePreset (nullptr);

    EXPECT_EQ (editor.getNumChildComponents(), 0);
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (inProduct.existsAsFile());
    EXPECT_TRUE (inSub.existsAsFile());
}
