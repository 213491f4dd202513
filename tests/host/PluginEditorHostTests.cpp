// Opens the built VST3 and LV2 plug-in's editor in a host built on the
// framework's own plug-in hosting, in real windows on the X display: load the
// bundle, create the editor, show it in a window, see its first-start download
// question on the screen (the session's home is empty), resize it, close it,
// open it again (at the width it was left, asking again), unload.
//
// Each session runs in a child process of this test, because the framework's
// leak detector reports only when a process shuts down. The host side is
// built with the leak detector on and assertions logged, so that both print
// on the error stream even in a release build; a debug or sanitizer build of
// the plug-in adds its own reports to the same stream.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/DisplayTurn.h"
#include "support/TestHome.h"

#include <iostream>

using namespace juce;

namespace
{
const char* const sessionFlag = "--editor-session=";

/** Lines that no clean session may print: the framework's leak report and
    logged assertions, and the sanitizers' reports. */
const char* const troubleMarkers[] = { "Leaked objects detected", "JUCE Assertion failure",
                                       "LeakSanitizer", "AddressSanitizer", "runtime error:" };

const char* const sessionDoneLine = "editor session: done";

//==============================================================================
// The host, run in the child process.

/** Plinkora's description in its built bundle: the VST3 by its bundle path,
    the LV2 by its URI (the framework's LV2 hosting also lists every other
    LV2 plug-in on the machine). */
std::unique_ptr<PluginDescription> findPlinkora (const String& formatName, AudioPluginFormat& format, String& error)
{
    OwnedArray<PluginDescription> found;
    String wanted;

    if (formatName == "VST3")
    {
        wanted = File (PLINKORA_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName();
        format.findAllTypesForFile (found, wanted);
    }
    else
    {
        wanted = PLINKORA_LV2_URI;
        format.searchPathsForPlugins (FileSearchPath (File (PLINKORA_LV2_BUNDLE).getParentDirectory().getFullPathName()),
                                      false, false);
        format.findAllTypesForFile (found, wanted);
    }

    for (auto* description : found)
        if (description->fileOrIdentifier == wanted && description->name == "Plinkora")
            return std::make_unique<PluginDescription> (*description);

    error = "no Plinkora found at " + wanted;
    return {};
}

std::unique_ptr<AudioPluginFormat> makeFormat (const String& name)
{
    if (name == "VST3")
        return std::make_unique<VST3PluginFormat>();

    if (name == "LV2")
        return std::make_unique<LV2PluginFormat>();

    return {};
}

bool dispatchUntil (const std::function<bool()>& condition, int timeLimitMs)
{
    const auto end = Time::getMillisecondCounter() + (uint32) timeLimitMs;

    while (! condition())
    {
        if (Time::getMillisecondCounter() > end)
            return false;

        MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

void dispatchFor (int milliseconds)
{
    MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** The host's editor window. It stays out of the window manager's hands,
    which would stretch it over the whole screen, so its size is the editor's. */
struct HostWindow : DocumentWindow
{
    HostWindow() : DocumentWindow ("Plinkora host test", Colours::black, DocumentWindow::closeButton, false) {}

    int getDesktopWindowStyleFlags() const override
    {
        return DocumentWindow::getDesktopWindowStyleFlags() | ComponentPeer::windowIsTemporary;
    }
};

String describe (Rectangle<int> r)
{
    return String (r.getWidth()) + " x " + String (r.getHeight());
}

/** The whole X display as it is drawn now, through the X tools' screenshot
    (what a user sees, whichever process drew it), or a null image. The X
    server now and then refuses a grab while a window changes (BadMatch), so
    a failed grab is tried again. */
Image takeScreenshot()
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        TemporaryFile shot (".png");
        const StringArray command { "/bin/sh", "-c", "xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > \"$0\"",
                                    shot.getFile().getFullPathName() };

        ChildProcess grab;
        if (! grab.start (command, ChildProcess::wantStdOut | ChildProcess::wantStdErr))
            return {};

        grab.readAllProcessOutput();
        grab.waitForProcessToFinish (10000);

        auto screen = ImageFileFormat::loadFrom (shot.getFile());
        if (screen.isValid())
            return screen;

        Thread::sleep (50);
    }

    return {};
}

/** True when every pixel of a screen area has the same colour. */
bool isOneColour (const Image& screen, Rectangle<int> area)
{
    const auto first = screen.getPixelAt (area.getX(), area.getY());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (screen.getPixelAt (x, y) != first)
                return false;

    return true;
}

/** True when the screen shows the plug-in's download question over an editor
    that lies at `editorOnScreen`. The question's panel is 290 by 155 pixels,
    centred across the editor, its middle 12 pixels below the editor's
    (int) (height / 3 - 25) line; its top band, above the title, is one plain
    colour. The editor around it is painted (grid lines and controls), so a
    band just below the panel is not: that tells the panel from an editor
    window that has drawn nothing yet. */
bool showsDownloadQuestion (const Image& screen, Rectangle<int> editorOnScreen)
{
    const auto w = editorOnScreen.getWidth(), h = editorOnScreen.getHeight();
    const Point<int> centre (editorOnScreen.getX() + w / 2,
                             editorOnScreen.getY() + (int) (h / 3.0 - 25.0) + 12);

    const Rectangle<int> panelTop (centre.x - 140, centre.y - 74, 280, 14);
    const Rectangle<int> belowPanel (centre.x - 140, centre.y + 85, 280, 10);

    if (! screen.isValid() || ! screen.getBounds().contains (panelTop.getUnion (belowPanel))
        || ! editorOnScreen.contains (panelTop.getUnion (belowPanel)))
        return false;

    return isOneColour (screen, panelTop) && ! isOneColour (screen, belowPanel);
}

/** One editor session; returns what went wrong, one line each. */
StringArray runEditorSession (const String& formatName)
{
    StringArray problems;
    const auto check = [&problems] (bool ok, const String& what) { if (! ok) problems.add (what); return ok; };

    auto format = makeFormat (formatName);
    if (! check (format != nullptr, "unknown format " + formatName))
        return problems;

    String error;
    auto description = findPlinkora (formatName, *format, error);
    if (! check (description != nullptr, error))
        return problems;

    auto plugin = format->createInstanceFromDescription (*description, 48000.0, 512, error);
    if (! check (plugin != nullptr, "could not load: " + error))
        return problems;

    plugin->setPlayConfigDetails (0, 2, 48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);
    check (plugin->hasEditor(), "the plug-in says it has no editor");

    int widthLeft = 0; // by the previous editor

    for (const auto* round : { "first", "second" })
    {
        const String in = String (" (") + round + " editor)";
        auto* editor = plugin->createEditorIfNeeded();

        if (! check (editor != nullptr, "no editor was created" + in))
            break;

        check (plugin->getActiveEditor() == editor, "the editor is not the active one" + in);

        auto window = std::make_unique<HostWindow>();
        window->setContentOwned (editor, true);
        window->setTopLeftPosition (20, 20);
        window->addToDesktop();
        window->setVisible (true);

        check (dispatchUntil ([&] { return window->getPeer() != nullptr && editor->isShowing(); }, 10000),
               "the editor never showed" + in);

        // Timers tick and the plug-in paints. Its sample folder (in the
        // session's fresh home) is empty, so its first-start question opens
        // over the editor and stays there. A question once ended does not come
        // back by itself, so looking again a little later tells one that stays
        // from one that went; each look may take a few screenshots, as a short-
        // lived window of another test may lie on top for a moment.
        const auto questionOnScreen = [&]
        {
            dispatchFor (100);
            return showsDownloadQuestion (takeScreenshot(), editor->getScreenBounds());
        };

        if (check (dispatchUntil (questionOnScreen, 5000), "the download question never showed on screen" + in))
        {
            dispatchFor (500);
            check (dispatchUntil (questionOnScreen, 2000), "the download question went away by itself" + in);
        }

        const auto opened = editor->getBounds();
        check (! opened.isEmpty(), "the editor opened with no size" + in);

        // The plug-in keeps the width its last editor had.
        if (widthLeft > 0)
            check (opened.getWidth() == widthLeft,
                   "opened " + String (opened.getWidth()) + " wide, not at the " + String (widthLeft) + " left" + in);

        // A host resizes the editor as the user drags the window's corner; the
        // plug-in may accept the size, adjust it or keep its own. Smaller, as
        // an editor that opens at its largest size can only shrink.
        const Rectangle<int> requested (opened.getWidth() * 4 / 5, opened.getHeight() * 4 / 5);
        editor->setSize (requested.getWidth(), requested.getHeight());
        dispatchFor (400);
        const auto resized = editor->getBounds();
        check (! resized.isEmpty() && editor->isShowing(), "the editor vanished when resized" + in);
        check (resized != opened, "the editor kept its size when asked for a smaller one" + in);
        widthLeft = resized.getWidth();

        std::cout << formatName << " editor" << in << ": opened at " << describe (opened)
                  << ", asked for " << describe (requested) << ", got " << describe (resized) << std::endl;

        // Closing the window deletes the editor, as hosts do.
        window.reset();
        dispatchFor (300);
        check (plugin->getActiveEditor() == nullptr, "the closed editor is still active" + in);
    }

    plugin->releaseResources();
    plugin.reset();
    dispatchFor (300);
    return problems;
}

/** The child process's whole life: the framework starts, one session runs,
    the framework shuts down; the leak detector reports after that. */
int runChildSession (const String& formatName)
{
    int result = 1;

    {
        PlinkoraTest::ScopedTestHome home; // the plug-in must not touch the real user's folders
        ScopedJuceInitialiser_GUI juce;

        const PlinkoraTest::ScopedDisplayTurn turn;

        const auto problems = runEditorSession (formatName);

        for (const auto& problem : problems)
            std::cout << "problem: " << problem << std::endl;

        result = problems.isEmpty() ? 0 : 1;
    }

    std::cout << sessionDoneLine << std::endl;
    return result;
}

//==============================================================================
// The test, run in the parent process.

struct SessionRun
{
    String output;
    int exitStatus = -1;
};

/** Runs one session in a child process under a time limit, and returns its
    output and its exit status (128 + the signal's number when it crashed). */
SessionRun runSessionInChild (const String& formatName)
{
    const auto self = File::getSpecialLocation (File::currentExecutableFile).getFullPathName();

    ChildProcess child;
    SessionRun run;

    const StringArray command { "/bin/sh", "-c",
                                "timeout -s KILL 180 \"$0\" \"$1\" 2>&1; echo \"exit status: $?\"",
                                self, String (sessionFlag) + formatName };

    if (! child.start (command, ChildProcess::wantStdOut | ChildProcess::wantStdErr))
        return run;

    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (10000);

    const auto statusLine = run.output.fromLastOccurrenceOf ("exit status: ", false, false).trim();
    if (statusLine.containsOnly ("0123456789") && statusLine.isNotEmpty())
        run.exitStatus = statusLine.getIntValue();

    return run;
}

class EditorInHost : public ::testing::TestWithParam<const char*> {};
}

TEST_P (EditorInHost, OpensResizesClosesReopensAndUnloadsWithoutLeakAssertionOrCrash)
{
    ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "needs an X display with a window manager (scripts/test.sh provides one)";

    const auto run = runSessionInChild (GetParam());

    EXPECT_EQ (run.exitStatus, 0) << run.output;
    EXPECT_TRUE (run.output.contains (sessionDoneLine)) << run.output;
    EXPECT_FALSE (run.output.contains ("problem: ")) << run.output;

    for (const auto* marker : troubleMarkers)
        EXPECT_FALSE (run.output.contains (marker)) << marker << " in:\n" << run.output;

    // Both editors were shown and resized.
    int editorsResized = 0;
    for (const auto& line : StringArray::fromLines (run.output))
        if (line.contains (", got "))
            ++editorsResized;

    EXPECT_EQ (editorsResized, 2) << run.output;
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorInHost, ::testing::Values ("VST3", "LV2"),
                          [] (const auto& info) { return std::string (info.param); });

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (String (argv[i]).startsWith (sessionFlag))
            return runChildSession (String (argv[i]).fromFirstOccurrenceOf (sessionFlag, false, false));

    ::testing::InitGoogleTest (&argc, argv);
    PlinkoraTest::ScopedTestHome home;
    return RUN_ALL_TESTS();
}
