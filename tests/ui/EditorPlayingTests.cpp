#include <gtest/gtest.h>

#include "content/MessageWindow.h"
#include "contentpack/ContentPack.h"
#include "support/EditorWindow.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "support/PlayingProcessor.h"

using namespace juce;
using PlinkoraTest::dispatchPending;
using PlinkoraTest::dispatchUntil;
using PlinkoraTest::EditorWindow;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The loudest sample of a few blocks rendered now. */
float renderPeak (PlinkoraTest::PlayingProcessor& player, int numBlocks = 8)
{
    float loudest = 0.0f;
    for (int i = 0; i < numBlocks; ++i)
        loudest = jmax (loudest, PlinkoraTest::peak (player.render()));
    return loudest;
}

/** A point low on a white key of the on-screen keyboard, below the black
    keys. The keyboard opens with C1 (24) as its lowest key; at 820 pixels
    it shows three octaves. */
Point<int> keyPosition (MPEKeyboardComponent& keyboard, int note)
{
    const auto key = keyboard.getRectangleForKey (note);
    return { (int) key.getCentreX(), (int) (key.getY() + key.getHeight() * 0.8f) };
}

TextButton* findButton (Component& parent, const String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

/** An instrument of one sound over every key: two seconds of a 440 Hz sine
    at half scale, root A3, so that a held note is plainly audible through
    the effect chain. */
void writeSineInstrument (PlinkoraTest::InstrumentFolder& folder, const String& descriptionName)
{
    AudioBuffer<float> sine (1, 88200);
    for (int i = 0; i < sine.getNumSamples(); ++i)
        sine.setSample (0, i, 0.5f * std::sin (MathConstants<float>::twoPi * 440.0f * (float) i / 44100.0f));

    folder.addWav ("tones/sine.wav", sine, 44100.0);
    const auto patch = PlinkoraTest::DescriptionBuilder()
                           .settings (R"(NumVoices="8")")
                           .groups (R"(Attack="0" Decay="0" Sustain="1" Release="0.01")")
                           .group()
                           .sample (R"(Low="C-2" High="G8")", { R"(Filename="tones/sine.wav" Root="A3" Gain="1")" })
                           .build();
    folder.addDescription (descriptionName, *patch);
    folder.writeManifest();
}

/** The demo content pack as the content server serves it, made once per test process. */
const MemoryBlock& demoArchive()
{
    static const MemoryBlock bytes = []
    {
        PlinkoraTest::ScopedTempFolder temp ("editorpack");
        const auto pack = temp.getChildFile ("pack");
        const auto archive = temp.getChildFile (ContentPack::archiveFileName);
        MemoryBlock data;
        if (ContentPack::writePack (pack).wasOk() && ContentPack::writeArchive (pack, archive).wasOk())
            archive.loadFileAsData (data);
        return data;
    }();
    return bytes;
}
} // namespace

//==============================================================================
TEST (EditorKeyboard, AMouseClickOnAKeyMakesTheProcessorSound)
{
    PlinkoraTest::PlayingProcessor player;
    writeSineInstrument (*player.folder, "Typewriter.xml");
    player.prepare (sampleRate, blockSize);
    player.set ("inst", 0.0f);
    ASSERT_TRUE (player.renderUntilLoaded());
    ASSERT_EQ (renderPeak (player), 0.0f);

    player.processor->windowSize = 820;
    EditorWindow window (*player.processor);
    auto& editor = window.editor();
    window.click (*editor.keyboardButton);
    ASSERT_TRUE (editor.keyboard->isShowing());
    ASSERT_TRUE (dispatchUntil ([&] { return editor.keyboard->getLowestVisibleKey() == 24; }));

    // A plain mouse reports no pressure: the note still sounds.
    const auto position = keyPosition (*editor.keyboard, 48);
    window.mouseDown (*editor.keyboard, position);
    ASSERT_EQ (player.processor->mpeInstrument.getNumPlayingNotes(), 1);
    EXPECT_EQ (player.processor->mpeInstrument.getNote (0).initialNote, 48);
    EXPECT_GT (player.processor->mpeInstrument.getNote (0).pressure.asUnsignedFloat(), 0.5f);
    EXPECT_GT (renderPeak (player, 20), 0.02f);

    window.mouseUp (*editor.keyboard, position);
    EXPECT_EQ (player.processor->mpeInstrument.getNumPlayingNotes(), 0);
    renderPeak (player, 40); // the release and the reverb's tail
    EXPECT_LT (renderPeak (player), 1.0e-6f);
}

TEST (EditorKeyboard, AKeyPressedBeforeAnyInstrumentLoadedPlaysANoteOfTheInstrument)
{
    // Nothing prepared and nothing loaded, as in a Standalone without a
    // sound card: the instrument has not been given its zone by a load.
    PlinkoraTest::PlayingProcessor player;
    writeSineInstrument (*player.folder, "Typewriter.xml");
    player.processor->windowSize = 820;
    EditorWindow window (*player.processor);
    auto& editor = window.editor();
    window.click (*editor.keyboardButton);
    ASSERT_TRUE (dispatchUntil ([&] { return editor.keyboard->getLowestVisibleKey() == 24; }));

    const auto position = keyPosition (*editor.keyboard, 50);
    window.mouseDown (*editor.keyboard, position);
    auto& instrument = player.processor->mpeInstrument;
    ASSERT_EQ (instrument.getNumPlayingNotes(), 1);
    EXPECT_EQ (instrument.getNote (0).initialNote, 50);
    EXPECT_TRUE (instrument.getZoneLayout().getLowerZone().isUsing (instrument.getNote (0).midiChannel));
    window.mouseUp (*editor.keyboard, position);
    EXPECT_EQ (instrument.getNumPlayingNotes(), 0);

    // The first load sets the same zone: the keyboard still plays.
    player.prepare (sampleRate, blockSize);
    ASSERT_TRUE (player.renderUntilLoaded());
    window.mouseDown (*editor.keyboard, position);
    EXPECT_EQ (instrument.getNumPlayingNotes(), 1);
    EXPECT_GT (renderPeak (player, 20), 0.02f);
    window.mouseUp (*editor.keyboard, position);
}

//==============================================================================
namespace
{
/** A processor with an empty sample folder, prepared as a host does, and its
    editor in a window at 820 x 350. */
class FirstStartPrompt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        player.prepare (sampleRate, blockSize);
        processor().windowSize = 820;
    }

    HalcyraAudioProcessor& processor() { return *player.processor; }

    void openAndWaitForDialog()
    {
        window = std::make_unique<EditorWindow> (processor());
        ASSERT_TRUE (dispatchUntil ([this] { return window->findDialog() != nullptr; }, 5000));
    }

    void serve (PlinkoraTest::LoopbackHttpServer::Response response)
    {
        server = std::make_unique<PlinkoraTest::LoopbackHttpServer> (std::move (response));
        processor().setContentUrl (server->getUrl());
    }

    bool waitForDownloadEnd (int timeLimitMs = 60000)
    {
        return dispatchUntil ([this] { return ! processor().isContentDownloadRunning(); }, timeLimitMs);
    }

    PlinkoraTest::PlayingProcessor player;
    std::unique_ptr<PlinkoraTest::LoopbackHttpServer> server;
    std::unique_ptr<EditorWindow> window;
};
} // namespace

TEST_F (FirstStartPrompt, TheDialogComesOnTheFirstTickOnceTheEditorIsVisible)
{
    {
        // Built but not shown: the timer ticks and offers nothing.
        std::unique_ptr<AudioProcessorEditor> hidden (processor().createEditorIfNeeded());
        dispatchPending (100);
        for (auto* child : hidden->getChildren())
            EXPECT_EQ (dynamic_cast<MessageWindow*> (child), nullptr);
        processor().editorBeingDeleted (hidden.get());
    }

    openAndWaitForDialog();
    auto* dialog = window->findDialog();
    EXPECT_EQ (dialog->getBounds(), window->editor().getLocalBounds());
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_NE (findButton (*dialog, "I don't want sound!"), nullptr);
    EXPECT_NE (findButton (*dialog, "Download"), nullptr);
    EXPECT_FALSE (window->editor().isTimerRunning());
}

TEST_F (FirstStartPrompt, AnEditorWaitingInAHiddenFrameAsksOnlyOnceOnScreenAndTheQuestionStays)
{
    // As a VST3 host shows it: the editor sits in a frame that is not on the
    // screen while its timer ticks, then the frame goes on the desktop.
    window = std::make_unique<EditorWindow> (processor(), 200);
    ASSERT_TRUE (dispatchUntil ([this] { return window->findDialog() != nullptr; }, 5000));
    dispatchPending (200);

    auto* dialog = window->findDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_TRUE (dialog->isShowing());
    EXPECT_EQ (dialog->getBounds(), window->editor().getLocalBounds());
    EXPECT_FALSE (window->editor().isTimerRunning());
    // Nothing answered a question early: the keyboard still takes clicks.
    EXPECT_TRUE (PlinkoraTest::takesMouseClicks (*window->editor().keyboard));
}

TEST_F (FirstStartPrompt, EscapeDeclinesTheKeyboardIgnoresClicksAndTheKeyboardButtonAsksAgain)
{
    openAndWaitForDialog();
    auto& editor = window->editor();

    window->type (KeyPress (KeyPress::escapeKey));
    ASSERT_TRUE (dispatchUntil ([this] { return window->findDialog() == nullptr; }));
    EXPECT_FALSE (PlinkoraTest::takesMouseClicks (*editor.keyboard));
    EXPECT_FALSE (editor.isTimerRunning());
    EXPECT_FALSE (processor().isContentDownloadRunning());

    // Showing the keyboard brings the question back at once; decline again.
    window->click (*editor.keyboardButton);
    ASSERT_TRUE (editor.keyboard->isShowing());
    ASSERT_TRUE (dispatchUntil ([this] { return window->findDialog() != nullptr; }, 5000));
    window->type (KeyPress (KeyPress::escapeKey));
    ASSERT_TRUE (dispatchUntil ([this] { return window->findDialog() == nullptr; }));

    // A click on a key plays nothing now.
    ASSERT_TRUE (dispatchUntil ([&] { return editor.keyboard->getLowestVisibleKey() == 24; }));
    const auto position = keyPosition (*editor.keyboard, 48);
    window->mouseDown (*editor.keyboard, position);
    EXPECT_EQ (processor().mpeInstrument.getNumPlayingNotes(), 0);
    window->mouseUp (*editor.keyboard, position);
}

TEST_F (FirstStartPrompt, ReturnDownloadsTheContentAndThenTheKeyboardSounds)
{
    ASSERT_GT (demoArchive().getSize(), 0u);
    PlinkoraTest::LoopbackHttpServer::Response response;
    response.body = demoArchive();
    response.chunkSize = 1 << 18;
    response.chunkDelayMs = 5;
    serve (response);

    openAndWaitForDialog();
    auto& editor = window->editor();
    window->type (KeyPress (KeyPress::returnKey));

    // The overlay covers the editor, above every control, while the task runs.
    ASSERT_TRUE (dispatchUntil ([this] { return window->findDialog() == nullptr; }));
    EXPECT_TRUE (processor().isContentDownloadRunning());
    EXPECT_TRUE (processor().downloadProgress.isVisible());
    // Only the framework's corner resizer (always on top) lies above it.
    const auto overlayIndex = editor.getIndexOfChildComponent (&processor().downloadProgress);
    ASSERT_GE (overlayIndex, 0);
    for (int i = overlayIndex + 1; i < editor.getNumChildComponents(); ++i)
        EXPECT_NE (dynamic_cast<ResizableCornerComponent*> (editor.getChildComponent (i)), nullptr);
    EXPECT_EQ (processor().downloadProgress.getBounds(), editor.getLocalBounds());

    ASSERT_TRUE (waitForDownloadEnd());
    EXPECT_EQ (server->getRequestLines().size(), 1);
    EXPECT_TRUE (server->getRequestLines()[0].startsWith ("GET /PlinkoraSamples.zip"));
    EXPECT_TRUE (dispatchUntil ([this] { return ! processor().downloadProgress.isVisible(); }));
    EXPECT_TRUE (processor().sampleDownloader.validateFiles (false));
    dispatchPending (100);
    EXPECT_EQ (window->findDialog(), nullptr);

    // The plug-in now loads its instrument and a key on the keyboard sounds.
    ASSERT_TRUE (player.renderUntilLoaded (20000));
    window->click (*editor.keyboardButton);
    ASSERT_TRUE (dispatchUntil ([&] { return editor.keyboard->getLowestVisibleKey() == 24; }));
    const auto position = keyPosition (*editor.keyboard, 48);
    window->mouseDown (*editor.keyboard, position);
    EXPECT_GT (renderPeak (player, 16), 0.01f);
    window->mouseUp (*editor.keyboard, position);
}

TEST_F (FirstStartPrompt, AfterDecliningADownloadFromTheQuestionAskedAgainTurnsTheKeyboardOnAgain)
{
    ASSERT_GT (demoArchive().getSize(), 0u);
    PlinkoraTest::LoopbackHttpServer::Response response;
    response.body = demoArchive();
    serve (response);

    openAndWaitForDialog();
    auto& editor = window->editor();
    window->type (KeyPress (KeyPress::escapeKey));
    ASSERT_TRUE (dispatchUntil ([this] { return window->findDialog() == nullptr; }));
    ASSERT_FALSE (PlinkoraTest::takesMouseClicks (*editor.keyboard));

    // The Keyboard button asks again; this time the answer is "Download".
    window->click (*editor.keyboardButton);
    ASSERT_TRUE (dispatchUntil ([this] { return window->findDialog() != nullptr; }, 5000));
    window->type (KeyPress (KeyPress::returnKey));
    ASSERT_TRUE (dispatchUntil ([this] { return window->findDialog() == nullptr; }));
    ASSERT_TRUE (waitForDownloadEnd());
    ASSERT_TRUE (processor().sampleDownloader.validateFiles (false));

    // The keyboard follows the folder: it takes clicks again, in this editor,
    // and the watching timer rests.
    EXPECT_TRUE (dispatchUntil ([&] { return PlinkoraTest::takesMouseClicks (*editor.keyboard); }, 5000));
    EXPECT_TRUE (dispatchUntil ([&] { return ! editor.isTimerRunning(); }, 5000));
    EXPECT_EQ (window->findDialog(), nullptr);

    ASSERT_TRUE (dispatchUntil ([&] { return editor.keyboard->getLowestVisibleKey() == 24; }));
    const auto position = keyPosition (*editor.keyboard, 48);
    window->mouseDown (*editor.keyboard, position);
    EXPECT_EQ (processor().mpeInstrument.getNumPlayingNotes(), 1);
    window->mouseUp (*editor.keyboard, position);
    EXPECT_EQ (processor().mpeInstrument.getNumPlayingNotes(), 0);
}

TEST_F (FirstStartPrompt, AFailedDownloadBringsTheDialogBack)
{
    PlinkoraTest::LoopbackHttpServer::Response response;
    response.status = 404;
    response.body.append ("missing", 7);
    serve (response);

    openAndWaitForDialog();
    window->type (KeyPress (KeyPress::returnKey));
    ASSERT_TRUE (dispatchUntil ([this] { return window->findDialog() == nullptr; }));

    ASSERT_TRUE (waitForDownloadEnd());
    EXPECT_TRUE (dispatchUntil ([this] { return window->findDialog() != nullptr; }, 5000));
    EXPECT_FALSE (processor().sampleDownloader.validateFiles (false));
    EXPECT_FALSE (window->editor().isTimerRunning());
}

TEST_F (FirstStartPrompt, ClosingTheEditorMidDownloadLetsItFinish)
{
    ASSERT_GT (demoArchive().getSize(), 0u);
    PlinkoraTest::LoopbackHttpServer::Response response;
    response.body = demoArchive();
    response.chunkSize = 1 << 18;
    response.chunkDelayMs = 20;
    serve (response);

    openAndWaitForDialog();
    window->type (KeyPress (KeyPress::returnKey));
    ASSERT_TRUE (dispatchUntil ([this] { return window->findDialog() == nullptr; }));
    ASSERT_TRUE (processor().isContentDownloadRunning());

    window->close();
    EXPECT_EQ (processor().downloadProgress.getParentComponent(), nullptr);

    // A second editor meanwhile starts no download of its own and offers none.
    window = std::make_unique<EditorWindow> (processor());
    dispatchPending (100);
    EXPECT_EQ (window->findDialog(), nullptr);
    window->close();

    ASSERT_TRUE (waitForDownloadEnd());
    EXPECT_EQ (server->getRequestLines().size(), 1);
    EXPECT_TRUE (processor().sampleDownloader.validateFiles (false));
    EXPECT_FALSE (processor().sampleDownloader.getArchiveFile().exists());

    // The next editor finds the folder valid, offers nothing and stops watching.
    window = std::make_unique<EditorWindow> (processor());
    EXPECT_TRUE (dispatchUntil ([this] { return ! window->editor().isTimerRunning(); }, 5000));
    EXPECT_EQ (window->findDialog(), nullptr);
}

TEST_F (FirstStartPrompt, ClosingTheEditorWhileAskingChangesNothingAndTheNextEditorAsksAgain)
{
    openAndWaitForDialog();
    Component::SafePointer<Component> dialog (window->findDialog());
    window->close();

    EXPECT_TRUE (dispatchUntil ([&] { return dialog == nullptr; }));
    EXPECT_FALSE (processor().isContentDownloadRunning());
    EXPECT_FALSE (processor().downloadProgress.isVisible());

    openAndWaitForDialog();
    EXPECT_TRUE (PlinkoraTest::takesMouseClicks (*window->editor().keyboard));
}
