#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class DownloadProgress;
class SampleDownloader;

/** Runs the download of the sample content on a thread of its own: fetch and
    unpack the archive, then check the sample folder again against its
    manifest. Only one download runs at a time, because every download writes
    and deletes the same archive file.

    The downloader and the overlay belong to the owner, which must stop this
    thread before either of them goes: the destructor does so. Stopping asks
    the download to give up, so it ends within moments; it never waits for the
    message thread, so the owner may stop it from there.
*/
class ContentDownloadThread : private juce::Thread
{
public:
    ContentDownloadThread (SampleDownloader& downloader, DownloadProgress& overlay);

    /** Stops a running download and waits for it. */
    ~ContentDownloadThread() override;

    /** Starts a download from url unless one is running (then it returns false
        and does nothing). When the download or the check after it fails,
        onFailure is posted to the message thread, unless the download was
        stopped. */
    bool start (const juce::String& url, std::function<void()> onFailure);

    bool isRunning() const;

    /** Asks a running download to give up and waits until it has ended. */
    void stop();

private:
    void run() override;

    SampleDownloader& downloader;
    DownloadProgress& overlay;

    juce::CriticalSection startStopLock;
    juce::String url;                  // of the running download
    std::function<void()> onFailure;   // of the running download

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentDownloadThread)
};
