#include <gtest/gtest.h>

#include "support/EditorWindow.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "support/PlayingProcessor.h"
#include "support/StdoutCapture.h"
#include "support/ZipFixture.h"

#include <atomic>
#include <memory>

using namespace juce;
using PlinkoraTest::dispatchUntil;
using PlinkoraTest::EditorWindow;
using PlinkoraTest::LoopbackHttpServer;

// The editor that started a download may be closed before the download
// fails. The failure is then posted to the message thread for an editor that
// has gone: it must touch nothing of it (the AddressSanitizer run reports a
// use of the deleted editor), and the next editor asks again.
TEST (ThreadedDownloadFailure, AFailureAfterItsEditorClosedTouchesNothingAndTheNextEditorAsks)
{
    PlinkoraTest::PlayingProcessor player;
    player.prepare (48000.0, 512);
    player.processor->windowSize = 820;
    PlinkoraTest::StdoutCapture quiet;

    // Half the archive, then the connection stays open until the server goes.
    auto response = LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZip (PlinkoraTest::smallContentEntries()));
    response.bodyBytesToSend = (int) response.body.getSize() / 2;
    response.holdConnectionOpen = true;
    auto server = std::make_unique<LoopbackHttpServer> (response);
    player.processor->setContentUrl (server->getUrl());
    player.processor->sampleDownloader.setStallTimeout (60000);

    auto window = std::make_unique<EditorWindow> (*player.processor);
    ASSERT_TRUE (dispatchUntil ([&] { return window->findDialog() != nullptr; }, 5000));
    window->type (KeyPress (KeyPress::returnKey));
    ASSERT_TRUE (dispatchUntil ([&] { return server->getRequestLines().size() > 0; }, 5000));
    ASSERT_TRUE (player.processor->isContentDownloadRunning());

    Component::SafePointer<Component> editor (&window->editor());
    window->close();
    ASSERT_EQ (editor, nullptr);

    // The transfer breaks off: the download fails after its editor has gone.
    server.reset();
    ASSERT_TRUE (dispatchUntil ([&] { return ! player.processor->isContentDownloadRunning(); }, 20000));

    // Everything posted by the ended download has run once a marker posted now has.
    auto ran = std::make_shared<std::atomic<bool>> (false);
    MessageManager::callAsync ([ran] { *ran = true; });
    ASSERT_TRUE (dispatchUntil ([ran] { return ran->load(); }, 20000));
    EXPECT_FALSE (player.processor->sampleDownloader.validateFiles (false));

    window = std::make_unique<EditorWindow> (*player.processor);
    EXPECT_TRUE (dispatchUntil ([&] { return window->findDialog() != nullptr; }, 5000));
    window->close();
    quiet.takeLines();
}
