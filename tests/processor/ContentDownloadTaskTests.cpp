#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/JucePrinters.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "support/StdoutCapture.h"
#include "support/TestHome.h"
#include "support/ZipFixture.h"

#include <atomic>

using namespace juce;
using PlinkoraTest::LoopbackHttpServer;

namespace
{
const auto& content = PlinkoraTest::smallContentEntries();

/** Sends the first part of the archive, then stays silent with the
    connection open: a download that only ends when it is given up. */
LoopbackHttpServer::Response stallingHalfway()
{
    auto response = LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZip (content));
    response.bodyBytesToSend = (int) response.body.getSize() / 2;
    response.holdConnectionOpen = true;
    return response;
}

/** Counts the failure reports and remembers on which thread they came. */
struct FailureReports
{
    std::function<void()> callback()
    {
        return [this]
        {
            onMessageThread = onMessageThread && MessageManager::getInstance()->isThisTheMessageThread();
            ++count;
        };
    }

    std::atomic<int> count { 0 };
    std::atomic<bool> onMessageThread { true };
};

/** A fresh home with an empty sample folder, made before the processor,
    which finds its sample folder from the home when it is built. */
class ThreadedContentDownloadTask : public ::testing::Test
{
protected:
    void TearDown() override
    {
        processor.reset();
        PlinkoraTest::dispatchPending();
    }

    bool waitUntilFinished (int timeLimitMs = 20000)
    {
        return PlinkoraTest::dispatchUntil ([this] { return ! processor->isContentDownloadRunning(); }, timeLimitMs);
    }

    PlinkoraTest::ScopedTestHome home;
    PlinkoraTest::StdoutCapture quiet; // the download's diagnostics
    std::unique_ptr<HalcyraAudioProcessor> processor = std::make_unique<HalcyraAudioProcessor>();
};
}

TEST_F (ThreadedContentDownloadTask, ASuccessfulDownloadValidatesTheFolderAndReportsNoFailure)
{
    ASSERT_FALSE (processor->sampleDownloader.validateFiles (false));

    LoopbackHttpServer server (LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZip (content)));
    processor->setContentUrl (server.getUrl());

    FailureReports failures;
    ASSERT_TRUE (processor->startContentDownload (failures.callback()));
    EXPECT_TRUE (processor->isContentDownloadRunning());
    ASSERT_TRUE (waitUntilFinished());
    PlinkoraTest::dispatchPending (100);

    // The task forced a new check, so the cached answer is now the folder's.
    EXPECT_TRUE (processor->sampleDownloader.validateFiles (false));
    EXPECT_EQ (failures.count, 0);
    EXPECT_EQ (server.getRequestLines(), StringArray ("GET /PlinkoraSamples.zip HTTP/1.1"));
    EXPECT_FALSE (processor->sampleDownloader.getArchiveFile().exists());
}

TEST_F (ThreadedContentDownloadTask, AFailedDownloadOrCheckReportsOnceOnTheMessageThread)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<LoopbackHttpServer>()> makeServer;
    };

    auto withoutTheSample = content;
    withoutTheSample.pop_back();

    auto notFound = LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZip (content));
    notFound.status = 404;

    auto cutShort = LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZip (content));
    cutShort.bodyBytesToSend = (int) cutShort.body.getSize() / 2;

    const Case cases[] = {
        { "no server", [] { return std::unique_ptr<LoopbackHttpServer>(); } },
        { "404", [&] { return std::make_unique<LoopbackHttpServer> (notFound); } },
        { "cut short", [&] { return std::make_unique<LoopbackHttpServer> (cutShort); } },
        { "archive misses a manifest entry",
          [&] { return std::make_unique<LoopbackHttpServer> (LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZip (withoutTheSample))); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto server = c.makeServer();
        processor->setContentUrl (server != nullptr ? server->getUrl()
                                                    : "http://127.0.0.1:" + String (LoopbackHttpServer::findUnusedPort())
                                                        + "/PlinkoraSamples.zip");

        FailureReports failures;
        ASSERT_TRUE (processor->startContentDownload (failures.callback()));
        ASSERT_TRUE (waitUntilFinished());
        EXPECT_TRUE (PlinkoraTest::dispatchUntil ([&] { return failures.count > 0; }, 5000));
        PlinkoraTest::dispatchPending (100);

        EXPECT_EQ (failures.count, 1);
        EXPECT_TRUE (failures.onMessageThread);
        EXPECT_FALSE (processor->sampleDownloader.validateFiles (false));
    }
}

TEST_F (ThreadedContentDownloadTask, OnlyOneDownloadRunsAtATime)
{
    auto server = std::make_unique<LoopbackHttpServer> (stallingHalfway());
    processor->setContentUrl (server->getUrl());

    FailureReports first, second;
    ASSERT_TRUE (processor->startContentDownload (first.callback()));
    EXPECT_FALSE (processor->startContentDownload (second.callback()));
    EXPECT_TRUE (processor->isContentDownloadRunning());

    // Only the first request reached the server.
    PlinkoraTest::dispatchUntil ([&] { return server->getRequestLines().size() > 0; }, 5000);
    PlinkoraTest::dispatchPending (300);
    EXPECT_EQ (server->getRequestLines().size(), 1);
    EXPECT_TRUE (processor->isContentDownloadRunning());

    // Once the server goes, the transfer breaks off and a new one may start.
    server.reset();
    ASSERT_TRUE (waitUntilFinished());
    PlinkoraTest::dispatchUntil ([&] { return first.count > 0; }, 5000);
    EXPECT_EQ (first.count, 1);
    EXPECT_EQ (second.count, 0);

    LoopbackHttpServer good (LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZip (content)));
    processor->setContentUrl (good.getUrl());
    EXPECT_TRUE (processor->startContentDownload (second.callback()));
    ASSERT_TRUE (waitUntilFinished());
    EXPECT_TRUE (processor->sampleDownloader.validateFiles (false));
}

TEST_F (ThreadedContentDownloadTask, DestroyingTheProcessorMidDownloadStopsTheDownloadPromptly)
{
    // On the message thread, as hosts destroy it, and on another thread.
    for (const bool onMessageThread : { true, false })
    {
        SCOPED_TRACE (onMessageThread ? "message thread" : "other thread");

        if (processor == nullptr)
            processor = std::make_unique<HalcyraAudioProcessor>();

        LoopbackHttpServer server (stallingHalfway());
        processor->setContentUrl (server.getUrl());

        // The stall limit is far longer than the time allowed below, so only
        // a download that is told to stop ends in time.
        processor->sampleDownloader.setStallTimeout (60000);

        // An overlay in a window, as an editor shows it, so that its progress
        // updates and its hiding really reach the message thread.
        Component editor;
        editor.setSize (400, 300);
        editor.addChildComponent (processor->downloadProgress);
        processor->downloadProgress.setBounds (editor.getLocalBounds());
        processor->downloadProgress.setVisible (true);

        FailureReports failures;
        ASSERT_TRUE (processor->startContentDownload (failures.callback()));

        // Let the transfer start and the first progress reports arrive.
        ASSERT_TRUE (PlinkoraTest::dispatchUntil ([&] { return server.getRequestLines().size() > 0; }, 5000));
        PlinkoraTest::dispatchPending (400);
        ASSERT_TRUE (processor->isContentDownloadRunning());

        editor.removeChildComponent (&processor->downloadProgress);

        const auto start = Time::getMillisecondCounter();

        if (onMessageThread)
            processor.reset();
        else
            PlinkoraTest::runOffMessageThread ([&] { processor.reset(); });

        const auto elapsed = Time::getMillisecondCounter() - start;
        EXPECT_LT (elapsed, 10000u);

        // Posted updates of the gone overlay and a gone editor's retry are
        // dropped, not run.
        PlinkoraTest::dispatchPending (300);
        EXPECT_EQ (failures.count, 0);
    }
}
