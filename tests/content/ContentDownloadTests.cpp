/*
 * Drives the sample downloader against a loopback HTTP server and checks what a run leaves behind:
 * the return value, the printed lines, the files on disk and the overlay's state. Most cases go
 * through the fixture's download(), which shows the overlay, captures standard output and runs the
 * transfer off the message thread. Its captured lines stay in the fixture for the checks that
 * follow. A server object must outlive the download that talks to it, so tests create it first.
 * The last test runs its own thread instead, because it has to bound the wait and be able to stop
 * the server midway.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "content/DownloadProgress.h"
#include "content/SampleDownloader.h"
#include "support/LoopbackHttpServer.h"
#include "support/JucePrinters.h"
#include "support/MessageLoop.h"
#include "support/StdoutCapture.h"
#include "support/TestHome.h"
#include "support/ZipFixture.h"

using namespace juce;
using PlinkoraTest::LoopbackHttpServer;
using PlinkoraTest::ZipEntryText;

namespace
{
const auto& content = PlinkoraTest::smallContentEntries();

/** The same response, sent in four pieces a little apart, so that the
    download is still running when progress is polled. */
LoopbackHttpServer::Response slowly (LoopbackHttpServer::Response response)
{
    // Adding 1 after the division keeps the count at four or fewer: a body of 10 bytes goes out as
    // 3, 3, 3 and 1, where pieces of 10 / 4 = 2 would make five.
    response.chunkSize = jmax (1, (int) response.body.getSize() / 4 + 1);
    response.chunkDelayMs = 150;
    return response;
}

StringArray withPrefix (const StringArray& lines, const String& prefix)
{
    StringArray matching;
    for (const auto& line : lines)
        if (line.startsWith (prefix))
            matching.add (line.substring (prefix.length()));

    return matching;
}

class ThreadedContentDownload : public ::testing::Test
{
protected:
    // Shows the overlay before starting, so that a later check for a hidden overlay proves the
    // download hid it. The captured output replaces the lines of an earlier call, so a test that
    // downloads repeatedly sees just the latest run.
    bool download (const String& url)
    {
        overlay.setVisible (true);
        PlinkoraTest::StdoutCapture out;

        bool result = false;
        PlinkoraTest::runOffMessageThread ([&] { result = downloader.downloadFiles (url, overlay); });

        lines = out.takeLines();
        return result;
    }

    File archive() const { return home.getHome().getChildFile ("Downloads/PlinkoraData.zip"); }
    File samples() const { return downloader.sampleDirectory; }

    // Declared before the downloader, whose initialiser asks it for a folder; members are
    // destroyed in reverse, so the home also outlasts the downloader.
    PlinkoraTest::ScopedTestHome home;
    SampleDownloader downloader { "Plinkora", home.getHome().getChildFile ("shared") };
    DownloadProgress overlay;
    StringArray lines;
};
}

TEST_F (ThreadedContentDownload, WithNoServerNothingIsFetchedAndNoArchiveIsLeft)
{
    EXPECT_FALSE (download ("http://127.0.0.1:" + String (LoopbackHttpServer::findUnusedPort()) + "/PlinkoraSamples.zip"));

    // With no response there is no status to report, so the opening line stands alone, unlike the
    // failures that do print a code.
    EXPECT_EQ (lines, StringArray ("Downloading Files..."));
    EXPECT_FALSE (archive().exists());
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (ThreadedContentDownload, AGoodArchiveIsUnpackedIntoTheSampleFolderAndDeleted)
{
    const auto zip = PlinkoraTest::makeZip (content);
    LoopbackHttpServer server (slowly (LoopbackHttpServer::Response::withBody (zip)));

    ASSERT_TRUE (download (server.getUrl()));

    EXPECT_EQ (server.getRequestLines(), StringArray ("GET /PlinkoraSamples.zip HTTP/1.1"));
    EXPECT_EQ (lines[0], "Downloading Files...");

    const auto percentages = withPrefix (lines, "Downloading Files:");
    EXPECT_FALSE (percentages.isEmpty());
    for (const auto& p : percentages)
    {
        EXPECT_TRUE (p.endsWith ("%")) << p;
        const auto value = p.dropLastCharacters (1).getFloatValue();
        EXPECT_TRUE (value >= 0.0f && value <= 100.0f) << p;
    }

    auto found = withPrefix (lines, "Found: ");
    found.sort (false);
    // The nested key.wav gets no line of its own here, so its arrival is checked on disk below.
    // Sorting first keeps the comparison independent of the order in which entries are reported.
    EXPECT_EQ (found, StringArray ({ "MANIFEST.txt", "Typewriter", "Typewriter.xml" }));
    EXPECT_EQ (lines[lines.size() - 1], "Unzip: " + String ((int64) zip.getSize()));
    EXPECT_LT (lines.indexOf ("Found: MANIFEST.txt"), lines.size() - 1);

    EXPECT_EQ (samples().getChildFile ("Typewriter/key.wav").loadFileAsString(), "RIFF");
    EXPECT_FALSE (archive().exists());
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_TRUE (downloader.validateFiles (true));
}

TEST_F (ThreadedContentDownload, ASecondDownloadOverwritesTheFirst)
{
    // Both rounds share one home and use the same entry name, so the second can pass only if the
    // file from the first is replaced.
    for (const char* version : { "first", "second" })
    {
        LoopbackHttpServer server (LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZip ({ { "Typewriter.xml", version } })));
        ASSERT_TRUE (download (server.getUrl()));
        EXPECT_EQ (samples().getChildFile ("Typewriter.xml").loadFileAsString(), version);
    }
}

TEST_F (ThreadedContentDownload, AnArchiveWithoutALengthStillArrives)
{
    auto response = slowly (LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZip (content)));
    response.sendContentLength = false;
    LoopbackHttpServer server (response);

    ASSERT_TRUE (download (server.getUrl()));

    for (const auto& p : withPrefix (lines, "Downloading Files:"))
        EXPECT_EQ (p, "?%");
    // The figures stay readable after the overlay is hidden, so the last report can be checked
    // once the download is over.
    EXPECT_TRUE (overlay.getFiguresText().contains ("/?MB")) << overlay.getFiguresText();
    EXPECT_EQ (overlay.getFraction(), 0.0f);
    EXPECT_TRUE (downloader.validateFiles (true));
}

TEST_F (ThreadedContentDownload, AFailedTransferReportsItsCodeAndUnpacksNothing)
{
    const auto zip = PlinkoraTest::makeZip (content);

    auto notFound = LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZip (content));
    notFound.status = 404;

    auto serverError = LoopbackHttpServer::Response::withBody (MemoryBlock ("oops", 4));
    serverError.status = 500;

    // Both half-sent bodies come with a good status, so the code expected for them is 200 although
    // the transfer fails: success depends on the body being complete, not on the status alone.
    auto cutShort = LoopbackHttpServer::Response::withBody (zip);
    cutShort.bodyBytesToSend = (int) zip.getSize() / 2;

    auto stalled = LoopbackHttpServer::Response::withBody (zip);
    stalled.bodyBytesToSend = (int) zip.getSize() / 2;
    stalled.holdConnectionOpen = true;

    struct Case { const char* name; LoopbackHttpServer::Response response; int code; };
    const Case cases[] = {
        { "404 page", notFound, 404 },
        { "server error", serverError, 500 },
        { "connection closed early", cutShort, 200 },
        { "server stalls", stalled, 200 },
    };

    downloader.setStallTimeout (300);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackHttpServer server (c.response);

        EXPECT_FALSE (download (server.getUrl()));

        // One opening line plus four closing ones is the minimum. Stopping here also protects the
        // pointer arithmetic below, which steps back four elements from the end.
        ASSERT_GE (lines.size(), 5);
        const auto path = archive().getFullPathName();
        EXPECT_EQ (lines[0], "Downloading Files...");
        // Accounts for every line: with two percentage lines there are 7 in total, and 7 - 4
        // equals 1 + 2. An unexpected extra line breaks the equality.
        EXPECT_EQ (lines.size() - 4, 1 + withPrefix (lines, "Downloading Files:").size());
        EXPECT_EQ (StringArray (lines.strings.end() - 4, 4),
                   StringArray (path, "Download failed with code: " + String (c.code), path, "1"));

        EXPECT_FALSE (archive().exists());
        // The cases share one home, so a folder created by an earlier failure would show up here
        // too.
        EXPECT_FALSE (samples().exists());
        EXPECT_FALSE (overlay.isVisible());
    }
}

TEST_F (ThreadedContentDownload, ABodyThatIsNoZipStillCountsAsDownloaded)
{
    LoopbackHttpServer server (LoopbackHttpServer::Response::withBody (MemoryBlock ("this is not a zip", 17)));

    // The result speaks for the transfer alone; a failed unpacking shows in the last printed line
    // and in the validation.
    EXPECT_TRUE (download (server.getUrl()));

    EXPECT_EQ (lines[lines.size() - 1], "Failed To Unzip");
    EXPECT_FALSE (archive().exists());
    EXPECT_FALSE (downloader.validateFiles (true));
}

TEST_F (ThreadedContentDownload, EntriesLeavingTheFolderStopTheUnpacking)
{
    // The entry order matters: the first shows that files unpacked before the bad entry are kept,
    // the last that nothing after it is written.
    LoopbackHttpServer server (LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZip ({ { "inside.txt", "in" },
                                                               { "../outside.txt", "out" },
                                                               { "later.txt", "never" } })));

    EXPECT_TRUE (download (server.getUrl()));

    EXPECT_EQ (lines[lines.size() - 1], "Failed To Unzip");
    EXPECT_EQ (withPrefix (lines, "Found: "), StringArray ("inside.txt"));
    EXPECT_TRUE (samples().getChildFile ("inside.txt").existsAsFile());
    EXPECT_FALSE (samples().getParentDirectory().getChildFile ("outside.txt").exists());
    EXPECT_FALSE (samples().getChildFile ("later.txt").exists());
}

TEST_F (ThreadedContentDownload, SymbolicLinkEntriesAreSkipped)
{
    const auto secret = home.getHome().getChildFile ("secret");
    secret.createDirectory();

    LoopbackHttpServer server (LoopbackHttpServer::Response::withBody (PlinkoraTest::makeZipWithLink ({ { "Typewriter.xml", "<PATCH/>" } }, "link", secret)));

    EXPECT_TRUE (download (server.getUrl()));

    // A link entry is passed over and unpacking still reaches its success line, whereas an entry
    // that leaves the folder ends it.
    EXPECT_TRUE (lines[lines.size() - 1].startsWith ("Unzip: ")) << lines.joinIntoString ("\n");
    EXPECT_TRUE (samples().getChildFile ("Typewriter.xml").existsAsFile());
    EXPECT_FALSE (samples().getChildFile ("link").isSymbolicLink());
    EXPECT_FALSE (samples().getChildFile ("link").exists());
}

TEST_F (ThreadedContentDownload, AServerThatAcceptsAndNeverAnswersFailsWithinTheTimeout)
{
    // Held by pointer so that the test can destroy the server early and release a download that is
    // still waiting on it.
    auto server = std::make_unique<LoopbackHttpServer> ([] { LoopbackHttpServer::Response r; r.answerNothing = true; return r; }());
    downloader.setStallTimeout (1000);
    overlay.setVisible (true);

    // Polled while the download thread runs, hence atomic. The plain result is read only after the
    // join, which orders the two accesses.
    std::atomic<bool> done { false };
    bool result = true;
    PlinkoraTest::StdoutCapture out;
    std::thread downloadThread ([&] { result = downloader.downloadFiles (server->getUrl(), overlay); done = true; });

    // A hung download is reported, then released by stopping the server, so
    // that the test itself always ends.
    const bool endedInTime = PlinkoraTest::dispatchUntil ([&] { return done.load(); }, 20000);
    EXPECT_TRUE (endedInTime) << "the download still waits for a server that never answers";
    // Read before the server may be destroyed just below.
    const auto requests = server->getRequestLines();
    if (! endedInTime)
        server.reset();
    // Returns at once if the download has ended. Otherwise this thread keeps dispatching messages
    // while the download winds down, which a bare join would not do.
    PlinkoraTest::dispatchUntil ([&] { return done.load(); }, 60000);
    downloadThread.join();
    lines = out.takeLines();

    EXPECT_EQ (requests, StringArray ("GET /PlinkoraSamples.zip HTTP/1.1")) << "the server was reached";
    EXPECT_FALSE (result);
    EXPECT_EQ (lines, StringArray ("Downloading Files..."));
    EXPECT_FALSE (archive().exists()) << "the partial archive stays behind";
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (samples().exists());
}
