#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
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

    PlinkoraTest::ScopedTestHome home;
    SampleDownloader downloader { "Plinkora", home.getHome().getChildFile ("shared") };
    DownloadProgress overlay;
    StringArray lines;
};
}

TEST_F (ThreadedContentDownload, WithNoServerNothingIsFetchedAndNoArchiveIsLeft)
{
    EXPECT_FALSE (download ("http://127.0.0.1:" + String (LoopbackHttpServer::findUnusedPort()) + "/PlinkoraSamples.zip"));

    EXPECT_EQ (lines, StringArray ("Downloading Files...", "Download failed: could not connect to 127.0.0.1"));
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

    auto cutShort = LoopbackHttpServer::Response::withBody (zip);
    cutShort.bodyBytesToSend = (int) zip.getSize() / 2;

    auto stalled = LoopbackHttpServer::Response::withBody (zip);
    stalled.bodyBytesToSend = (int) zip.getSize() / 2;
    stalled.holdConnectionOpen = true;

    // After the four lines, one more says why when the code does not.
    struct Case { const char* name; LoopbackHttpServer::Response response; int code; const char* why; };
    const Case cases[] = {
        { "404 page", notFound, 404, nullptr },
        { "server error", serverError, 500, nullptr },
        { "connection closed early", cutShort, 200, "Download failed: the connection ended after " },
        { "server stalls", stalled, 200, "Download failed: timed out, nothing received for 0.3 s" },
    };

    downloader.setStallTimeout (300);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackHttpServer server (c.response);

        EXPECT_FALSE (download (server.getUrl()));

        const int extra = c.why != nullptr ? 1 : 0;
        ASSERT_GE (lines.size(), 5 + extra);
        const auto path = archive().getFullPathName();
        EXPECT_EQ (lines[0], "Downloading Files...");
        EXPECT_EQ (lines.size() - 4 - extra, 1 + withPrefix (lines, "Downloading Files:").size());
        EXPECT_EQ (StringArray (lines.strings.end() - 4 - extra, 4),
                   StringArray (path, "Download failed with code: " + String (c.code), path, "1"));
        if (c.why != nullptr)
            EXPECT_TRUE (lines[lines.size() - 1].startsWith (c.why)) << lines[lines.size() - 1];

        EXPECT_FALSE (archive().exists());
        EXPECT_FALSE (samples().exists());
        EXPECT_FALSE (overlay.isVisible());
    }
}

TEST_F (ThreadedContentDownload, ABodyThatIsNoZipStillCountsAsDownloaded)
{
    LoopbackHttpServer server (LoopbackHttpServer::Response::withBody (MemoryBlock ("this is not a zip", 17)));

    EXPECT_TRUE (download (server.getUrl()));

    EXPECT_EQ (lines[lines.size() - 1], "Failed To Unzip");
    EXPECT_FALSE (archive().exists());
    EXPECT_FALSE (downloader.validateFiles (true));
}

TEST_F (ThreadedContentDownload, EntriesLeavingTheFolderStopTheUnpacking)
{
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

    EXPECT_TRUE (lines[lines.size() - 1].startsWith ("Unzip: ")) << lines.joinIntoString ("\n");
    EXPECT_TRUE (samples().getChildFile ("Typewriter.xml").existsAsFile());
    EXPECT_FALSE (samples().getChildFile ("link").isSymbolicLink());
    EXPECT_FALSE (samples().getChildFile ("link").exists());
}

TEST_F (ThreadedContentDownload, AServerThatAcceptsAndNeverAnswersFailsWithinTheTimeout)
{
    auto server = std::make_unique<LoopbackHttpServer> ([] { LoopbackHttpServer::Response r; r.answerNothing = true; return r; }());
    downloader.setStallTimeout (1000);
    overlay.setVisible (true);

    std::atomic<bool> done { false };
    bool result = true;
    PlinkoraTest::StdoutCapture out;
    std::thread downloadThread ([&] { result = downloader.downloadFiles (server->getUrl(), overlay); done = true; });

    // A hung download is reported, then released by stopping the server, so
    // that the test itself always ends.
    const bool endedInTime = PlinkoraTest::dispatchUntil ([&] { return done.load(); }, 20000);
    EXPECT_TRUE (endedInTime) << "the download still waits for a server that never answers";
    const auto requests = server->getRequestLines();
    if (! endedInTime)
        server.reset();
    PlinkoraTest::dispatchUntil ([&] { return done.load(); }, 60000);
    downloadThread.join();
    lines = out.takeLines();

    EXPECT_EQ (requests, StringArray ("GET /PlinkoraSamples.zip HTTP/1.1")) << "the server was reached";
    EXPECT_FALSE (result);
    EXPECT_EQ (lines, StringArray ("Downloading Files...", "Download failed: timed out, no answer from 127.0.0.1 within 1.0 s"));
    EXPECT_FALSE (archive().exists()) << "the partial archive stays behind";
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (samples().exists());
}

//==============================================================================
namespace
{
    /** Replaces every occurrence of a byte string by another of the same length. */
    MemoryBlock patched (MemoryBlock zip, const std::string& from, const std::string& to)
    {
        jassert (from.size() == to.size());
        auto* bytes = static_cast<char*> (zip.getData());

        for (size_t i = 0; i + from.size() <= zip.getSize(); ++i)
            if (std::memcmp (bytes + i, from.data(), from.size()) == 0)
                std::memcpy (bytes + i, to.data(), to.size());

        return zip;
    }

    /** The archive with the size of its entry `index` in the central directory
        changed by `delta` bytes, as a damaged archive can claim. */
    MemoryBlock withClaimedSize (MemoryBlock zip, int index, int delta)
    {
        auto* bytes = static_cast<uint8*> (zip.getData());

        for (size_t i = 0, seen = 0; i + 46 <= zip.getSize(); ++i)
        {
            if (ByteOrder::littleEndianInt (bytes + i) != 0x02014b50 || seen++ != (size_t) index)
                continue;

            const auto size = ByteOrder::littleEndianInt (bytes + i + 24) + (uint32) delta;
            for (int k = 0; k < 4; ++k)
                bytes[i + 24 + (size_t) k] = (uint8) (size >> (8 * k));
            break;
        }

        return zip;
    }

    /** Flips bytes in the middle of entry `index`'s stored data. */
    MemoryBlock withDamagedData (MemoryBlock zip, int index)
    {
        auto* bytes = static_cast<uint8*> (zip.getData());

        for (size_t i = 0, seen = 0; i + 30 <= zip.getSize(); ++i)
        {
            if (ByteOrder::littleEndianInt (bytes + i) != 0x04034b50 || seen++ != (size_t) index)
                continue;

            const auto start = i + 30 + ByteOrder::littleEndianShort (bytes + i + 26) + ByteOrder::littleEndianShort (bytes + i + 28);
            const auto length = ByteOrder::littleEndianInt (bytes + i + 18);
            for (size_t k = start + length / 4; k < start + length - 1; ++k)
                bytes[k] ^= 0x5a;
            break;
        }

        return zip;
    }

    /** Entries that fill a folder that validates, the sample's text long
        enough to be stored in a few deflate blocks. */
    std::vector<ZipEntryText> contentWithALongerSample()
    {
        auto entries = content;
        Random random (7);
        String text;
        for (int i = 0; i < 4000; ++i)
            text << String::charToString ((juce_wchar) ('a' + random.nextInt (26)));
        entries.back().second = text;
        return entries;
    }
}

// The framework writes part of a damaged entry, or none, and reports success,
// and a damaged manifest would let the folder pass: every entry is checked
// against its size before anything is written, and a failed unpacking leaves
// the folder incomplete, also when a complete one was there before.
TEST (ContentUnpack, ABrokenArchiveLeavesTheFolderIncomplete)
{
    const auto entries = contentWithALongerSample();
    const auto good = PlinkoraTest::makeZip (entries);
    const int sampleIndex = (int) entries.size() - 1;

    // The manifest cut by a zero byte would name only what is there.
    const auto nulManifest = [&entries]
    {
        ZipFile::Builder builder;
        static const char text[] = "Typewriter.xml\n\0Missing.wav\n";
        builder.addEntry (new MemoryInputStream (text, sizeof (text) - 1, false), 6, "MANIFEST.txt", Time::getCurrentTime());
        for (size_t i = 1; i < entries.size(); ++i)
            builder.addEntry (new MemoryInputStream (entries[i].second.toRawUTF8(), entries[i].second.getNumBytesAsUTF8(), true),
                              6, entries[i].first, Time::getCurrentTime());
        MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }();

    auto homeNamed = entries;
    homeNamed.insert (homeNamed.begin(), { "HOMENAME" + String::repeatedString ("x", 62), "x" });

    auto badName = entries;
    badName.insert (badName.begin(), { "BADNAME.txt", "x" });

    struct Case { const char* name; MemoryBlock zip; int64 limit; bool unpacks; const char* why; };
    const Case cases[] = {
        { "an entry shorter than it claims", withClaimedSize (good, sampleIndex, 100), SampleDownloader::defaultUnpackLimit,
          false, "is damaged" },
        { "an entry longer than it claims", withClaimedSize (good, sampleIndex, -100), SampleDownloader::defaultUnpackLimit,
          false, "is damaged" },
        { "damaged compressed data", withDamagedData (good, sampleIndex), SampleDownloader::defaultUnpackLimit,
          false, "is damaged" },
        { "larger than the limit", good, 1000, false, "unpacks to more than 1000 bytes" },
        { "an entry named for a home folder", patched (PlinkoraTest::makeZip (homeNamed), "HOMENAME", "~OMENAME"),
          SampleDownloader::defaultUnpackLimit, false, "does not name a file" },
        { "an entry name that is not UTF-8", patched (PlinkoraTest::makeZip (badName), "BADNAME", "BAD\xfa\xfa\xfa\xfa"),
          SampleDownloader::defaultUnpackLimit, false, "not valid UTF-8" },
        { "a manifest with a zero byte", nulManifest,
          SampleDownloader::defaultUnpackLimit, true, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlinkoraTest::ScopedTempFolder root;
        SampleDownloader downloader ("Plinkora", root.getFolder());
        ASSERT_TRUE (downloader.sampleDirectory.createDirectory().wasOk());
        const auto archive = root.getChildFile ("PlinkoraData.zip");

        // A complete folder first.
        ASSERT_TRUE (archive.replaceWithData (good.getData(), good.getSize()));
        PlinkoraTest::StdoutCapture quiet;
        ASSERT_TRUE (downloader.unpackArchive (archive));
        ASSERT_TRUE (downloader.validateFiles (true));
        quiet.takeLines();

        ASSERT_TRUE (archive.replaceWithData (c.zip.getData(), c.zip.getSize()));
        downloader.setUnpackLimit (c.limit);
        PlinkoraTest::StdoutCapture output;
        EXPECT_EQ (downloader.unpackArchive (archive), c.unpacks);
        EXPECT_FALSE (downloader.validateFiles (true));
        const auto lines = output.takeLines();

        if (c.why != nullptr)
        {
            EXPECT_EQ (lines[lines.size() - 1], "Failed To Unzip");
            EXPECT_TRUE (lines.joinIntoString ("\n").contains (c.why)) << lines.joinIntoString ("|");
        }
    }
}

// A small archive must not fill the disk: what it may unpack to is bounded
// before anything is written.
TEST (ContentUnpack, AnArchiveOverTheLimitWritesNothing)
{
    PlinkoraTest::ScopedTempFolder root;
    SampleDownloader downloader ("Plinkora", root.getFolder());
    ASSERT_TRUE (downloader.sampleDirectory.createDirectory().wasOk());

    // Deflate packs a run of one letter a thousand to one.
    const auto zip = PlinkoraTest::makeZip ({ { "big.txt", String::repeatedString ("a", 1 << 20) } });
    ASSERT_LT (zip.getSize(), 5000u);
    const auto archive = root.getChildFile ("PlinkoraData.zip");
    ASSERT_TRUE (archive.replaceWithData (zip.getData(), zip.getSize()));

    downloader.setUnpackLimit ((1 << 20) - 1);
    PlinkoraTest::StdoutCapture output;
    EXPECT_FALSE (downloader.unpackArchive (archive));
    EXPECT_EQ (downloader.sampleDirectory.getNumberOfChildFiles (File::findFilesAndDirectories), 0);
    EXPECT_EQ (output.takeLines().joinIntoString ("|").contains ("unpacks to more than"), true);

    downloader.setUnpackLimit (1 << 20);
    EXPECT_TRUE (downloader.unpackArchive (archive));
    EXPECT_EQ (downloader.sampleDirectory.getChildFile ("big.txt").getSize(), 1 << 20);
}
