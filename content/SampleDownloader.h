#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class DownloadProgress;

#ifndef PLINKORA_CONTENT_URL
 #error "PLINKORA_CONTENT_URL must be defined by the build (the content archive's full address)"
#endif

/** Knows where the shared sample folder is, tells whether it is complete
    against its "MANIFEST.txt", and downloads and unpacks the sample content.

    The sample folder is <root>/"Sorvane Audio"/<name>/"Samples". The root is
    "/Users/Shared" on macOS, "C:/Users/Public" on Windows and the user's data
    folder on Linux ($XDG_DATA_HOME when set, otherwise ~/.local/share).

    Diagnostics go to standard output, one flushed line each.
*/
class SampleDownloader
{
public:
    /** The content archive's address chosen by the build. */
    static constexpr const char* defaultContentUrl = PLINKORA_CONTENT_URL;

    /** Stores the product folder name and works out the sample folder below
        the given root (the platform's shared root by default). Reads and
        creates nothing. */
    explicit SampleDownloader (const juce::String& name, const juce::File& root = getDefaultRoot());

    /** True when the sample folder holds every entry of its manifest. Unless
        force is set, only the first call looks at the disk; later calls return
        the stored result. Safe to call from any thread. */
    bool validateFiles (bool force);

    /** Downloads the archive from url into the user's Downloads folder,
        unpacks it into the sample folder and deletes it. Blocks until done, so
        it must run on a thread of its own, never the message thread. Returns
        true when the download itself succeeded (a 2xx answer, complete).
        Run on a juce::Thread that is asked to stop, it gives the download up
        as failed, or stops unpacking, within moments. */
    bool downloadFiles (const juce::String& url, DownloadProgress& progress);

    /** Unpacks the archive into the sample folder. A damaged archive, one
        that would unpack too much, or an entry that fails leaves the folder
        without its manifest, so that it counts as incomplete. Diagnostics as
        a download writes them ("Found: ", "Unzip: ", "Failed To Unzip"). */
    bool unpackArchive (const juce::File& archive);

    /** How long a download may wait for the connection, for the server's
        first byte or, later, without receiving a byte before it is abandoned
        as failed. */
    void setStallTimeout (int milliseconds) noexcept { stallTimeoutMs = milliseconds; }

    /** The most an archive may unpack to, counted by its entries' sizes; a
        larger one is refused before anything is written. */
    static constexpr juce::int64 defaultUnpackLimit = (juce::int64) 8 * 1024 * 1024 * 1024;
    void setUnpackLimit (juce::int64 maxBytes) noexcept;

    /** The archive file a download writes to: ~/"Downloads"/<name>"Data.zip". */
    juce::File getArchiveFile() const;

    static juce::File getDefaultRoot();

private:
    std::atomic<bool> valid { false };   // result of the last check
    std::atomic<bool> checked { false }; // a check has completed since construction
    juce::String name;                   // the product folder name

public:
    /** The sample folder, read directly by the processor and the download code. */
    juce::File sampleDirectory;

private:
    int stallTimeoutMs = 30000;

    juce::int64 unpackLimit = defaultUnpackLimit;

    bool isInsideSampleDirectory (const juce::File&) const;
    static bool readManifest (const juce::File& manifest, juce::StringArray& lines);

    /** Why the archive must not be unpacked, or an empty string: every entry's
        name, its size against the limit and the free space, and that each
        entry really unpacks to its size. */
    juce::String checkArchive (juce::ZipFile& zip) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleDownloader)
};
