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

#include <atomic>
#include <iostream>
#include <thread>

using namespace juce;

namespace
{
const char* const sessionFlag = "--editor-session=";
const char* const managedSessionFlag = "--managed-window-session=";
const char* const keyboardSessionFlag = "--keyboard-session=";

/** Configure events about a managed window that a settled editor may still
    cause in 2 s: a few, as the window manager places and sizes it. */
constexpr int maxConfigureEventsIn2s = 10;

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

/** Plinkora loaded from its built bundle and prepared to play, or null with
    the reason added to the problems. */
std::unique_ptr<AudioPluginInstance> loadPlinkora (const String& formatName, StringArray& problems)
{
    auto format = makeFormat (formatName);
    if (format == nullptr)
    {
        problems.add ("unknown format " + formatName);
        return {};
    }

    String error;
    auto description = findPlinkora (formatName, *format, error);
    std::unique_ptr<AudioPluginInstance> plugin;

    if (description != nullptr)
        plugin = format->createInstanceFromDescription (*description, 48000.0, 512, error);

    if (plugin == nullptr)
    {
        problems.add (description == nullptr ? error : "could not load: " + error);
        return {};
    }

    plugin->setPlayConfigDetails (0, 2, 48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);
    return plugin;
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

    auto plugin = loadPlinkora (formatName, problems);
    if (plugin == nullptr)
        return problems;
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

/** The host's editor window as a plain top-level window, which the window
    manager may size as it likes (matchbox maximises it, as tiling window
    managers do), holding the editor and resizing itself to fit it, as
    pluginval's and most framework hosts' editor windows do. */
struct ManagedHostWindow : DocumentWindow
{
    ManagedHostWindow() : DocumentWindow ("Plinkora managed host test", Colours::black, DocumentWindow::closeButton, false) {}
};

/** The ConfigureNotify events the X server sends about a window over the
    given time, counted by xev from a client of its own (-1 when xev cannot
    run). Runs on any thread. */
int countConfigureEvents (uint64 windowId, int milliseconds)
{
    ChildProcess xev;
    const StringArray command { "timeout", String (milliseconds / 1000.0), "xev", "-id",
                                "0x" + String::toHexString ((int64) windowId), "-event", "structure" };

    if (! xev.start (command, ChildProcess::wantStdOut))
        return -1;

    const auto output = xev.readAllProcessOutput();
    xev.waitForProcessToFinish (milliseconds + 10000);

    int count = 0;
    for (const auto& line : StringArray::fromLines (output))
        if (line.startsWith ("ConfigureNotify"))
            ++count;

    return count;
}

/** Posts a message to the message thread and waits on this (another) thread
    for it to run; returns how long it waited, or a negative value when it had
    not run within the time limit. */
double messageLatencyMs (int timeLimitMs)
{
    auto ran = std::make_shared<WaitableEvent>();
    const auto posted = Time::getMillisecondCounterHiRes();
    MessageManager::callAsync ([ran] { ran->signal(); });

    if (! ran->wait (timeLimitMs))
        return -1.0;

    return Time::getMillisecondCounterHiRes() - posted;
}

/** The editor in a window that the window manager sizes. Within 2 s of
    showing, the message thread must run a posted message within 100 ms;
    then the X server's configure events about the window are counted for
    2 s, while the message thread keeps being measured. A thread of its own
    measures, so a message thread caught in a storm of events cannot hide it;
    if that thread finds the message thread stuck for good it reports and ends
    the process. */
StringArray runManagedWindowSession (const String& formatName)
{
    StringArray problems;
    const auto check = [&problems] (bool ok, const String& what) { if (! ok) problems.add (what); return ok; };

    auto plugin = loadPlinkora (formatName, problems);
    if (plugin == nullptr)
        return problems;

    auto* editor = plugin->createEditorIfNeeded();
    if (! check (editor != nullptr, "no editor was created"))
        return problems;

    auto window = std::make_unique<ManagedHostWindow>();
    window->setContentOwned (editor, true);
    window->setTopLeftPosition (20, 20);
    window->addToDesktop();
    window->setVisible (true);

    if (! check (dispatchUntil ([&] { return window->getPeer() != nullptr && editor->isShowing(); }, 10000),
                 "the editor never showed"))
        return problems;

    const auto windowId = (uint64) (pointer_sized_uint) window->getPeer()->getNativeHandle();

    struct Figures
    {
        double firstPromptMs = -1.0, worstLatencyMs = 0.0;
        int configureEvents = -1;
    };

    Figures figures;
    std::atomic<bool> measured { false };

    std::thread probe ([&]
    {
        // Within 2 s, a posted message that runs within 100 ms.
        const auto start = Time::getMillisecondCounterHiRes();
        while (Time::getMillisecondCounterHiRes() - start < 2000.0)
        {
            const auto latency = messageLatencyMs (2000);
            if (latency >= 0.0 && latency <= 100.0)
            {
                figures.firstPromptMs = Time::getMillisecondCounterHiRes() - start;
                break;
            }
        }

        // The configure events of the next 2 s, while messages keep running.
        std::atomic<bool> counting { true };
        std::thread latencyProbe ([&]
        {
            while (counting)
            {
                const auto latency = messageLatencyMs (3000);
                figures.worstLatencyMs = latency < 0.0 ? 3000.0 : jmax (figures.worstLatencyMs, latency);
                Thread::sleep (20);
            }
        });

        figures.configureEvents = countConfigureEvents (windowId, 2000);
        counting = false;
        latencyProbe.join();

        // A message thread that does not come back within 20 s will not.
        if ((figures.firstPromptMs < 0.0 || figures.worstLatencyMs >= 3000.0) && messageLatencyMs (20000) < 0.0)
        {
            std::cout << formatName << " in a managed window: configure events in 2 s: " << figures.configureEvents
                      << "; the message thread is stuck" << std::endl;
            std::cout << "problem: the message thread never returned" << std::endl;
            std::_Exit (1);
        }

        measured = true;
    });

    dispatchUntil ([&] { return measured.load(); }, 60000);
    probe.join();

    const auto shown = editor->getBounds();
    std::cout << formatName << " in a managed window " << describe (window->getBounds()) << ", editor "
              << describe (shown) << ": a posted message ran within 100 ms after "
              << (int) figures.firstPromptMs << " ms; configure events in 2 s: " << figures.configureEvents
              << "; slowest posted message meanwhile " << (int) figures.worstLatencyMs << " ms" << std::endl;

    check (figures.firstPromptMs >= 0.0, "no posted message ran within 100 ms during the first 2 s");
    check (figures.configureEvents >= 0, "xev could not count the window's configure events");
    check (figures.configureEvents <= maxConfigureEventsIn2s,
           String (figures.configureEvents) + " configure events in 2 s, more than " + String (maxConfigureEventsIn2s));
    check (! shown.isEmpty(), "the editor has no size");

    window.reset();
    dispatchFor (300);
    plugin->releaseResources();
    plugin.reset();
    dispatchFor (300);
    return problems;
}

/** A sample folder that validates (its manifest names only itself), so that
    no download question covers the editor. */
void writeValidSampleFolder()
{
    const auto dataHome = SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto root = File::isAbsolutePath (dataHome) ? File (dataHome)
                                                      : File::getSpecialLocation (File::userHomeDirectory).getChildFile (".local/share");
    const auto folder = root.getChildFile ("Sorvane Audio/Plinkora/Samples");
    folder.createDirectory();
    folder.getChildFile ("MANIFEST.txt").replaceWithText ("MANIFEST.txt\n");
}

/** A left click at a point of the screen through the X test extension, as
    the user's mouse makes it. */
bool clickOnScreen (Point<int> position)
{
    ChildProcess xdotool;
    const StringArray command { "xdotool", "mousemove", "--sync", String (position.x), String (position.y),
                                "click", "1", "mousemove", "0", "0" };

    if (! xdotool.start (command, ChildProcess::wantStdOut | ChildProcess::wantStdErr))
        return false;

    xdotool.readAllProcessOutput();
    return xdotool.waitForProcessToFinish (10000) && xdotool.getExitCode() == 0;
}

/** Where the plug-in's keyboard button lies on the screen while its editor
    fills `editorOnScreen` with the design of `aspect`: the design's 820
    units across fitted into the editor and centred, the button's centre at
    (655, 20) units. */
Point<int> keyboardButtonOnScreen (Rectangle<int> editorOnScreen, double aspect, double designHeightUnits)
{
    const auto w = (double) editorOnScreen.getWidth(), h = (double) editorOnScreen.getHeight();
    const auto areaWidth = aspect > w / h ? w : aspect * h;
    const auto areaHeight = areaWidth / aspect;
    const auto x0 = (double) (editorOnScreen.getWidth() / 2) - areaWidth / 2;
    const auto y0 = (double) (editorOnScreen.getHeight() / 2) - areaHeight / 2;

    return editorOnScreen.getPosition()
           + Point<int> ((int) (x0 + 655.0 * areaWidth / 820.0), (int) (y0 + 20.0 * areaHeight / designHeightUnits));
}

/** The keyboard button clicked twice in the framework's host, with real
    clicks: the host grows the window for the keyboard and brings it back,
    and the next editor opens at the width the first one had. */
StringArray runKeyboardSession (const String& formatName)
{
    StringArray problems;
    const auto check = [&problems] (bool ok, const String& what) { if (! ok) problems.add (what); return ok; };

    writeValidSampleFolder();

    auto plugin = loadPlinkora (formatName, problems);
    if (plugin == nullptr)
        return problems;

    const auto openEditor = [&] (std::unique_ptr<HostWindow>& window) -> AudioProcessorEditor*
    {
        auto* editor = plugin->createEditorIfNeeded();
        if (editor == nullptr)
            return nullptr;

        window = std::make_unique<HostWindow>();
        window->setContentOwned (editor, true);
        window->setTopLeftPosition (20, 20);
        window->addToDesktop();
        window->setVisible (true);

        if (! dispatchUntil ([&] { return window->getPeer() != nullptr && editor->isShowing(); }, 10000))
            return nullptr;

        dispatchFor (500); // the plug-in's window maps and paints
        return editor;
    };

    std::unique_ptr<HostWindow> window;
    auto* editor = openEditor (window);
    if (! check (editor != nullptr, "the editor never showed"))
        return problems;

    const auto opened = editor->getBounds();
    const auto toggle = [&] (double aspect, double heightUnits, const String& what)
    {
        const auto before = editor->getBounds();
        check (clickOnScreen (keyboardButtonOnScreen (editor->getScreenBounds(), aspect, heightUnits)),
               "xdotool could not click (" + what + ")");
        check (dispatchUntil ([&] { return editor->getBounds() != before; }, 5000),
               "the host's editor kept " + describe (before) + " (" + what + ")");
        dispatchFor (300);
        return editor->getBounds();
    };

    const auto shown = toggle (820.0 / 350.0, 350.0, "keyboard shown");
    const auto hidden = toggle (820.0 / 490.0, 490.0, "keyboard hidden");

    check (shown.getWidth() == opened.getWidth() && std::abs (shown.getHeight() - opened.getWidth() * 490.0 / 820.0) <= 1.0,
           "with the keyboard the editor is " + describe (shown) + ", not " + String (opened.getWidth()) + " wide at 820 x 490");
    check (hidden == opened, "hidden again the editor is " + describe (hidden) + ", not " + describe (opened));

    window.reset();
    dispatchFor (300);

    editor = openEditor (window);
    if (check (editor != nullptr, "the next editor never showed"))
        check (editor->getBounds() == opened, "the next editor opened at " + describe (editor->getBounds())
                                                  + ", not " + describe (opened));

    std::cout << formatName << " keyboard in the framework's host: opened at " << describe (opened)
              << ", with the keyboard " << describe (shown) << ", hidden again " << describe (hidden)
              << ", next editor " << (editor != nullptr ? describe (editor->getBounds()) : String ("none")) << std::endl;

    window.reset();
    dispatchFor (300);
    plugin->releaseResources();
    plugin.reset();
    dispatchFor (300);
    return problems;
}

/** The child process's whole life: the framework starts, one session runs,
    the framework shuts down; the leak detector reports after that. */
int runChildSession (const String& flag, const String& formatName)
{
    int result = 1;

    {
        PlinkoraTest::ScopedTestHome home; // the plug-in must not touch the real user's folders
        ScopedJuceInitialiser_GUI juce;

        const PlinkoraTest::ScopedDisplayTurn turn;

        const auto problems = flag == managedSessionFlag    ? runManagedWindowSession (formatName)
                              : flag == keyboardSessionFlag ? runKeyboardSession (formatName)
                                                            : runEditorSession (formatName);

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
SessionRun runSessionInChild (const String& flag, const String& formatName)
{
    const auto self = File::getSpecialLocation (File::currentExecutableFile).getFullPathName();

    ChildProcess child;
    SessionRun run;

    const StringArray command { "/bin/sh", "-c",
                                "timeout -s KILL 180 \"$0\" \"$1\" 2>&1; echo \"exit status: $?\"",
                                self, flag + formatName };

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

    const auto run = runSessionInChild (sessionFlag, GetParam());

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

/** Runs one child session and checks that it ended cleanly; prints the
    lines that carry its figures. */
void expectCleanSession (const char* flag, const char* formatName, const char* figuresMarker)
{
    ASSERT_TRUE (SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        << "needs an X display with a window manager (scripts/test.sh provides one)";

    const auto run = runSessionInChild (flag, formatName);

    for (const auto& line : StringArray::fromLines (run.output))
        if (line.contains (figuresMarker))
            std::cout << line << std::endl;

    EXPECT_EQ (run.exitStatus, 0) << run.output;
    EXPECT_TRUE (run.output.contains (sessionDoneLine)) << run.output;
    EXPECT_FALSE (run.output.contains ("problem: ")) << run.output;

    for (const auto* marker : troubleMarkers)
        EXPECT_FALSE (run.output.contains (marker)) << marker << " in:\n" << run.output;
}

/** Under a window manager that sizes every window itself (matchbox
    maximises them), the editor settles: the host's message thread keeps
    running posted messages and the window does not keep being configured. */
class EditorInManagedWindow : public ::testing::TestWithParam<const char*> {};

TEST_P (EditorInManagedWindow, SettlesAndKeepsTheMessageThreadRunning)
{
    expectCleanSession (managedSessionFlag, GetParam(), " in a managed window");
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorInManagedWindow, ::testing::Values ("VST3", "LV2"),
                          [] (const auto& info) { return std::string (info.param); });

/** The keyboard button, clicked on the screen, grows the host's window and
    brings it back, and the width is kept for the next editor. */
class KeyboardButtonInHost : public ::testing::TestWithParam<const char*> {};

TEST_P (KeyboardButtonInHost, GrowsTheWindowAndBringsItBackAtTheStoredWidth)
{
    expectCleanSession (keyboardSessionFlag, GetParam(), " keyboard in the framework's host");
}

// The framework's LV2 hosting is left out: a click through the X server does
// not reach the plug-in's editor in its embedded window there.
INSTANTIATE_TEST_SUITE_P (Formats, KeyboardButtonInHost, ::testing::Values ("VST3"),
                          [] (const auto& info) { return std::string (info.param); });

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const String argument (argv[i]);

        for (const auto* flag : { sessionFlag, managedSessionFlag, keyboardSessionFlag })
            if (argument.startsWith (flag))
                return runChildSession (flag, argument.fromFirstOccurrenceOf (flag, false, false));
    }

    ::testing::InitGoogleTest (&argc, argv);
    PlinkoraTest::ScopedTestHome home;
    return RUN_ALL_TESTS();
}
