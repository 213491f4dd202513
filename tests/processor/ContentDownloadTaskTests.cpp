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

/** Runs every message posted so far: a marker posted now runs after them.
    Once a download has ended, anything it posted has run when this returns. */
bool runPostedMessages()
{
    auto ran = std::make_shared<std::atomic<bool>> (false);
    MessageManager::callAsync ([ran] { *ran = true; });
    return PlinkoraTest::dispatchUntil ([ran] { return ran->load(); }, 20000);
}

/** The kernel ids of the process's threads. */
StringArray threadIds()
{
    StringArray ids;
    for (const auto& task : File ("/proc/self/task").findChildFiles (File::findDirectories, false, "*"))
        ids.add (task.getFileName());
    ids.sort (false);
    return ids;
}

/** Those of the given threads that still run. */
StringArray stillRunning (const StringArray& ids)
{
    StringArray running;
    for (const auto& id : ids)
        if (File ("/proc/self/task/" + id).isDirectory())
            running.add (id);
    return running;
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

    /** The download's diagnostics since the last call. */
    StringArray takeOutput()
    {
        auto lines = output->takeLines();
        output = std::make_unique<PlinkoraTest::StdoutCapture>();
        return lines;
    }

    PlinkoraTest::ScopedTestHome home;
    std::unique_ptr<PlinkoraTest::StdoutCapture> output = std::make_unique<PlinkoraTest::StdoutCapture>();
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
    ASSERT_TRUE (runPostedMessages());

    // The task forced a new check, so the cached answer is now the folder's.
    EXPECT_TRUE (processor->sampleDownloader.validateFiles (false));
    EXPECT_EQ (failures.count, 0);
    EXPECT_EQ (server.getRequestLines(), StringArray ("GET /PlinkoraSamples.zip HTTP/1.1"));
    EXPECT_FALSE (processor->sampleDownloader.getArchiveFile().exists());
}

TEST_F (ThreadedContentDownloadTask, AFailedDownloadOrCheckReportsOnceOnTheMessageThread)
{
    // Each failure also says why, in a line of its own.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<LoopbackHttpServer>()> makeServer;
        String why;
    };

    auto withoutTheSample = content;
    withoutTheSample.pop_back();

    // The sample's size in the archive's central directory says one byte more.
    auto damaged = PlinkoraTest::makeZip (content);
    {
        auto* bytes = static_cast<uint8*> (damaged.getData());
        for (size_t i = damaged.getSize() - 46; i > 0; --i)
            if (ByteOrder::littleEndianInt (bytes + i) == 0x02014b50)
            {
                bytes[i + 24] = (uint8) (bytes[i + 24] + 1); // the last entry's size, small enough not to carry
                break;
            }
    }

    const auto sampleFolder = processor->sampleDownloader.sampleDirectory.getFullPathName();

    auto notFound = LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZip (content));
    notFound.status = 404;

    auto cutShort = LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZip (content));
    cutShort.bodyBytesToSend = (int) cutShort.body.getSize() / 2;

    const Case cases[] = {
        { "no server", [] { return std::unique_ptr<LoopbackHttpServer>(); },
          "Download failed: could not connect to 127.0.0.1" },
        { "404", [&] { return std::make_unique<LoopbackHttpServer> (notFound); }, "Download failed with code: 404" },
        { "cut short", [&] { return std::make_unique<LoopbackHttpServer> (cutShort); },
          "Download failed: the connection ended after " },
        { "archive misses a manifest entry",
          [&] { return std::make_unique<LoopbackHttpServer> (LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZip (withoutTheSample))); },
          "Could not validate: " + sampleFolder },
        { "archive with a damaged entry", [&] { return std::make_unique<LoopbackHttpServer> (LoopbackHttpServer::Response::withBody (damaged)); },
          "Failed To Unzip" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto server = c.makeServer();
        processor->setContentUrl (server != nullptr ? server->getUrl()
                                                    : "http://127.0.0.1:" + String (LoopbackHttpServer::findUnusedPort())
                                                        + "/PlinkoraSamples.zip");

        takeOutput();
        FailureReports failures;
        ASSERT_TRUE (processor->startContentDownload (failures.callback()));
        ASSERT_TRUE (waitUntilFinished());
        ASSERT_TRUE (runPostedMessages());

        EXPECT_EQ (failures.count, 1);
        EXPECT_TRUE (failures.onMessageThread);
        EXPECT_FALSE (processor->sampleDownloader.validateFiles (false));

        const auto lines = takeOutput();
        EXPECT_TRUE (lines.joinIntoString ("\n").contains (c.why)) << lines.joinIntoString ("|");
    }
}

TEST_F (ThreadedContentDownloadTask, OnlyOneDownloadRunsAtATime)
{
    auto server = std::make_unique<LoopbackHttpServer> (stallingHalfway());
    processor->setContentUrl (server->getUrl());

    // The stalled transfer is given up after a short quiet time.
    processor->sampleDownloader.setStallTimeout (1000);

    FailureReports first, second;
    ASSERT_TRUE (processor->startContentDownload (first.callback()));
    EXPECT_FALSE (processor->startContentDownload (second.callback()));
    EXPECT_TRUE (processor->isContentDownloadRunning());

    // Once the download has ended, what reached the server is all there is:
    // only the first request.
    ASSERT_TRUE (PlinkoraTest::dispatchUntil ([&] { return server->getRequestLines().size() > 0; }, 5000));
    EXPECT_TRUE (processor->isContentDownloadRunning());
    ASSERT_TRUE (waitUntilFinished());
    ASSERT_TRUE (runPostedMessages());
    EXPECT_EQ (server->getRequestLines().size(), 1);
    EXPECT_EQ (first.count, 1);
    EXPECT_EQ (second.count, 0);
    server.reset();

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
        ASSERT_TRUE (runPostedMessages());
        EXPECT_EQ (failures.count, 0);
    }
}

// The download thread uses the downloader and the overlay: it has stopped
// before either of them goes, whichever thread destroys the processor.
TEST_F (ThreadedContentDownloadTask, TheDownloadThreadHasStoppedBeforeTheOverlayGoes)
{
    struct OverlayWatch : ComponentListener
    {
        void componentBeingDeleted (Component&) override
        {
            deleted = true;
            runningWhenDeleted = stillRunning (downloadThreads);
        }

        StringArray downloadThreads, runningWhenDeleted;
        bool deleted = false;
    };

    LoopbackHttpServer server (stallingHalfway());
    processor->setContentUrl (server.getUrl());
    processor->sampleDownloader.setStallTimeout (60000);

    // The threads the download starts: its own and the transfer's. The
    // framework's timer thread, which lives until the process ends, is started
    // first (by the message loop, once a timer asks for it), so that a timer
    // started during the download does not count.
    struct Idle : Timer { void timerCallback() override {} } idle;
    idle.startTimer (1000);
    ASSERT_TRUE (runPostedMessages());
    idle.stopTimer();
    const auto before = threadIds();
    FailureReports failures;
    ASSERT_TRUE (processor->startContentDownload (failures.callback()));
    ASSERT_TRUE (PlinkoraTest::dispatchUntil ([&] { return server.getRequestLines().size() > 0; }, 5000));
    ASSERT_TRUE (processor->isContentDownloadRunning());

    OverlayWatch watch;
    for (const auto& id : threadIds())
        if (! before.contains (id))
            watch.downloadThreads.add (id);
    ASSERT_FALSE (watch.downloadThreads.isEmpty());

    processor->downloadProgress.addComponentListener (&watch);
    processor.reset();

    EXPECT_TRUE (watch.deleted);
    EXPECT_TRUE (watch.runningWhenDeleted.isEmpty()) << "the overlay went while the download's threads ran: "
                                                     << watch.runningWhenDeleted.joinIntoString (", ");
}
