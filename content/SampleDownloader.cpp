#include "content/SampleDownloader.h"

#include "content/ContentTransfer.h"
#include "content/DownloadProgress.h"
#include "content/PathFence.h"
#include "content/XmlFence.h"

#include <cstring>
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

bool SampleDownloader::readManifest (const File& manifest, StringArray& lines)
{
    // A manifest is UTF-8 text: a zero byte (a damaged file would stop there
    // and list less than it should) or bytes that are not UTF-8 make it
    // invalid, and so the folder incomplete.
    // Read as a stream to its end, as a pipe or a slow drive delivers it.
    MemoryBlock bytes;
    FileInputStream in (manifest);

    if (! in.openedOk())
        return false;

    in.readIntoMemoryBlock (bytes);

    const auto* text = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    if (size > 0 && (std::memchr (text, 0, size) != nullptr || ! XmlFence::isValidUtf8 (text, size)))
        return false;

    lines.addLines (String::createStringFromData (text, (int) size));
    return true;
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
        result = readManifest (manifest, lines);

        if (! result)
            writeLine ("Could not validate: " + manifest.getFileName());

        for (const auto& line : lines)
        {
            // An empty line names the folder itself. ".." steps and absolute
            // paths that lead out of the folder never count as present, nor
            // do names the framework would take for a home folder.
            const auto entry = PathFence::isPlainRelativePath (line) ? sampleDirectory.getChildFile (line) : File();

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
    String problem;
    auto task = ContentTransfer::start (URL (url), archive, &progress, stallTimeoutMs, problem);

    if (task == nullptr)
    {
        writeLine ("Download failed: " + problem);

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

        // The status line above names a server's refusal; anything else is said here.
        if (stalled)
            writeLine ("Download failed: timed out, nothing received for " + String (stallTimeoutMs / 1000.0, 1) + " s");
        else if (! task->isFinished())
            writeLine ("Download failed: stopped");
        else if (task->hadError())
            writeLine ("Download failed: the connection ended after " + String (task->getLengthDownloaded())
                       + " of " + (task->getTotalLength() >= 0 ? String (task->getTotalLength()) : String ("?")) + " bytes");
    }

    hideOverlay (progress);
    task.reset(); // cancels a stalled transfer and waits for the task's thread

    if (succeeded)
        unpackArchive (archive);

    archive.deleteFile();
    return succeeded;
}

void SampleDownloader::setUnpackLimit (int64 maxBytes) noexcept
{
    unpackLimit = maxBytes;
}

String SampleDownloader::checkArchive (ZipFile& zip) const
{
    // A file that is no zip at all opens with no entries, as does an empty
    // archive; neither delivers any content.
    if (zip.getNumEntries() == 0)
        return "the archive holds no entries";

    int64 total = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);

        // The entry's name as stored, checked before any of its characters
        // is walked; then one that the framework would take for a home folder.
        const auto* rawName = entry->filename.toRawUTF8();

        if (! XmlFence::isValidUtf8 (rawName, std::strlen (rawName)))
            return "an entry's name is not valid UTF-8";

        if (! PathFence::isPlainRelativePath (entry->filename))
            return "the entry " + entry->filename + " does not name a file in the folder";

        if (entry->uncompressedSize < 0 || (total += entry->uncompressedSize) > unpackLimit)
            return "the archive unpacks to more than " + String (unpackLimit) + " bytes";
    }

    const auto freeSpace = sampleDirectory.getBytesFreeOnVolume();

    if (freeSpace > 0 && total > freeSpace)
        return "the archive needs " + String (total) + " bytes, " + String (freeSpace) + " are free";

    // Every entry unpacks to the size it claims: read each before anything is
    // written, so that a damaged entry changes nothing in the folder and one
    // that inflates past its claim never reaches the disk.
    HeapBlock<char> buffer (0x8000);

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        if (Thread::currentThreadShouldExit())
            return "stopped";

        const auto* entry = zip.getEntry (i);

        if (entry->isSymbolicLink)
            continue;

        std::unique_ptr<InputStream> in (zip.createStreamForEntry (i));

        if (in == nullptr)
            return "the entry " + entry->filename + " cannot be read";

        int64 count = 0;

        while (count <= entry->uncompressedSize)
        {
            const auto wanted = (int) jmin ((int64) 0x8000, entry->uncompressedSize + 1 - count);
            const auto got = in->read (buffer.get(), wanted);

            if (got <= 0)
                break;

            count += got;
        }

        if (count != entry->uncompressedSize)
            return "the entry " + entry->filename + " is damaged (" + String (count)
                   + (count > entry->uncompressedSize ? " or more" : "") + " bytes instead of "
                   + String (entry->uncompressedSize) + ")";
    }

    return {};
}

bool SampleDownloader::unpackArchive (const File& archive)
{
    String problem;

    {
        ZipFile zip (archive);
        problem = checkArchive (zip);

        for (int i = 0; problem.isEmpty() && i < zip.getNumEntries(); ++i)
        {
            // A download thread that is asked to stop leaves the rest; the
            // next check of the folder finds what is missing.
            if (Thread::currentThreadShouldExit())
            {
                problem = "stopped";
                break;
            }

            const auto* entry = zip.getEntry (i);

            // Symbolic links could point anywhere on the disk: skip them.
            if (entry->isSymbolicLink)
                continue;

            // The framework refuses entries that would land outside the
            // folder or be written through a symbolic link, but reports
            // success for a file it could write only in part: compare sizes.
            const auto result = zip.uncompressEntry (i, sampleDirectory, ZipFile::OverwriteFiles::yes,
                                                     ZipFile::FollowSymlinks::no);
            const auto entryPath = entry->filename.replaceCharacter ('\\', '/');

            if (result.failed())
                problem = result.getErrorMessage();
            else if (entryPath.isNotEmpty() && ! entryPath.endsWithChar ('/')
                     && sampleDirectory.getChildFile (entryPath).getSize() != entry->uncompressedSize)
                problem = "the entry " + entry->filename + " was written in part";
        }
    }

    // The folder is not complete: without its manifest no check takes it
    // for complete, however many files did arrive.
    if (problem.isNotEmpty())
        sampleDirectory.getChildFile ("MANIFEST.txt").deleteFile();

    for (const auto& child : sampleDirectory.findChildFiles (File::findFilesAndDirectories, false, "*"))
        writeLine ("Found: " + child.getFileName());

    if (problem.isNotEmpty())
        writeLine ("Could not unpack " + archive.getFileName() + ": " + problem);

    writeLine (problem.isEmpty() ? "Unzip: " + String (archive.getSize()) : String ("Failed To Unzip"));
    return problem.isEmpty();
}
