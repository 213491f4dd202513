#include "content/SampleDownloader.h"

#include "content/ContentTransfer.h"
#include "content/DownloadProgress.h"

#include <iostream>
#include <sstream>

using namespace juce;

namespace
{
    void writeLine (const String& line)
    {
        std::cout << line << std::endl;
    }

    /** "Downloading Files:" with the percentage in the stream's default
        format, or "?" while the server has not told the length. */
    String progressLine (int64 downloaded, int64 total)
    {
        std::ostringstream line;
        line << "Downloading Files:";

        if (total > 0)
            line << (float) downloaded / (float) total * 100.0f;
        else
            line << "?";

        line << "%";
        return line.str();
    }

    bool isSuccessStatus (int statusCode)
    {
        return statusCode >= 200 && statusCode < 300;
    }

    /** Hides the overlay from a thread other than the message thread. On a
        thread that is asked to stop, the wait for the lock gives up, so a
        message thread that is waiting for that thread cannot deadlock. */
    void hideOverlay (DownloadProgress& progress)
    {
        const MessageManagerLock lock (Thread::getCurrentThread());

        if (lock.lockWasGained())
            progress.setVisible (false);
    }
}

SampleDownloader::SampleDownloader (const String& productName, const File& root)
    : name (productName),
      sampleDirectory (root.getChildFile ("Sorvane Audio").getChildFile (productName).getChildFile ("Samples"))
{
}

File SampleDownloader::getDefaultRoot()
{
   #if JUCE_MAC
    return File ("/Users/Shared");
   #elif JUCE_WINDOWS
    return File ("C:/Users/Public");
   #else
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    const auto dataHome = SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    if (File::isAbsolutePath (dataHome))
        return File (dataHome);

    return File::getSpecialLocation (File::userHomeDirectory).getChildFile (".local/share");
   #endif
}

File SampleDownloader::getArchiveFile() const
{
    return File::getSpecialLocation (File::userHomeDirectory)
               .getChildFile ("Downloads")
               .getChildFile (name + "Data.zip");
}

bool SampleDownloader::isInsideSampleDirectory (const File& file) const
{
    return file == sampleDirectory || file.isAChildOf (sampleDirectory);
}

bool SampleDownloader::validateFiles (bool force)
{
    if (checked.load() && ! force)
        return valid.load();

    if (sampleDirectory.getFullPathName().isEmpty() || ! sampleDirectory.isDirectory())
        writeLine (sampleDirectory.createDirectory().wasOk() ? "Created Directory" : "Failed To Create Directory");

    const auto manifest = sampleDirectory.getChildFile ("MANIFEST.txt");
    bool result = false;

    if (manifest.existsAsFile())
    {
        StringArray lines;
        lines.addLines (manifest.loadFileAsString());

        result = true;

        for (const auto& line : lines)
        {
            // An empty line names the folder itself. ".." steps and absolute
            // paths that lead out of the folder never count as present.
            const auto entry = sampleDirectory.getChildFile (line);

            if (entry.getFullPathName().isEmpty() || ! isInsideSampleDirectory (entry) || ! entry.exists())
            {
                writeLine ("Could not validate: " + line);
                result = false;
            }
        }
    }

    valid.store (result);
    checked.store (true);
    return result;
}

bool SampleDownloader::downloadFiles (const String& url, DownloadProgress& progress)
{
    writeLine ("Downloading Files...");

    const auto archive = getArchiveFile();
    archive.create(); // creates the Downloads folder when it is missing
    archive.deleteFile();

    // A plain GET. The timeout bounds the connection and the wait for the
    // server's first byte as well as stalls later on: a server that accepts
    // and never answers gives no task, like one that cannot be reached.
    auto task = ContentTransfer::start (URL (url), archive, &progress, stallTimeoutMs);

    if (task == nullptr)
    {
        // The overlay was shown for this download; nothing else will hide it.
        hideOverlay (progress);
        archive.deleteFile();
        return false;
    }

    auto lastLength = task->getLengthDownloaded();
    auto lastChange = Time::getMillisecondCounter();
    bool stalled = false;

    // A download thread that is asked to stop gives the transfer up as failed.
    while (! task->isFinished() && ! Thread::currentThreadShouldExit())
    {
        Thread::sleep (100);
        writeLine (progressLine (task->getLengthDownloaded(), task->getTotalLength()));

        const auto length = task->getLengthDownloaded();
        const auto now = Time::getMillisecondCounter();

        if (length != lastLength)
        {
            lastLength = length;
            lastChange = now;
        }
        else if ((int) (now - lastChange) >= stallTimeoutMs)
        {
            stalled = true;
            break;
        }
    }

    const bool succeeded = ! stalled && task->isFinished() && ! task->hadError()
                            && isSuccessStatus (task->statusCode());

    if (! succeeded)
    {
        const auto target = task->getTargetLocation();
        writeLine (archive.getFullPathName());
        writeLine ("Download failed with code: " + String (task->statusCode()));
        writeLine (target.getFullPathName());
        writeLine (target.getParentDirectory().exists() ? "1" : "0");
    }

    hideOverlay (progress);
    task.reset(); // cancels a stalled transfer and waits for the task's thread

    if (succeeded)
        unpackArchive (archive);

    archive.deleteFile();
    return succeeded;
}

bool SampleDownloader::unpackArchive (const File& archive)
{
    bool ok;

    {
        ZipFile zip (archive);

        // A file that is no zip at all opens with no entries, as does an
        // empty archive; neither delivers any content.
        ok = zip.getNumEntries() > 0;

        for (int i = 0; ok && i < zip.getNumEntries(); ++i)
        {
            // A download thread that is asked to stop leaves the rest; the
            // next check of the folder finds what is missing.
            if (Thread::currentThreadShouldExit())
            {
                ok = false;
                break;
            }

            // Symbolic links could point anywhere on the disk: skip them.
            if (zip.getEntry (i)->isSymbolicLink)
                continue;

            // The framework refuses entries that would land outside the
            // folder or be written through a symbolic link.
            ok = zip.uncompressEntry (i, sampleDirectory, ZipFile::OverwriteFiles::yes,
                                      ZipFile::FollowSymlinks::no).wasOk();
        }
    }

    for (const auto& child : sampleDirectory.findChildFiles (File::findFilesAndDirectories, false, "*"))
        writeLine ("Found: " + child.getFileName());

    writeLine (ok ? "Unzip: " + String (archive.getSize()) : String ("Failed To Unzip"));
    return ok;
}
