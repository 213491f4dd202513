#include "content/ContentDownloadThread.h"

#include "content/DownloadProgress.h"
#include "content/SampleDownloader.h"

#include <juce_events/juce_events.h>

#include <iostream>

using namespace juce;

ContentDownloadThread::ContentDownloadThread (SampleDownloader& d, DownloadProgress& o)
    : Thread ("Content download"), downloader (d), overlay (o)
{
}

ContentDownloadThread::~ContentDownloadThread()
{
    stop();
}

bool ContentDownloadThread::start (const String& address, std::function<void()> failureCallback)
{
    const ScopedLock sl (startStopLock);

    if (isThreadRunning())
        return false;

    url = address;
    onFailure = std::move (failureCallback);
    return startThread();
}

bool ContentDownloadThread::isRunning() const
{
    return isThreadRunning();
}

void ContentDownloadThread::stop()
{
    const ScopedLock sl (startStopLock);

    // Every wait inside the download gives up once this is signalled, the
    // message-thread lock that hides the overlay among them, so waiting
    // without a limit cannot hang on the message thread. A thread that is
    // killed instead would leave the transfer's own thread behind.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void ContentDownloadThread::run()
{
    bool ok = downloader.downloadFiles (url, overlay);

    // A folder that is still incomplete after the download says so, whether
    // or not the check named a missing entry (it names none without a manifest).
    if (ok)
    {
        ok = downloader.validateFiles (true);

        if (! ok)
            std::cout << "Could not validate: " << downloader.sampleDirectory.getFullPathName() << std::endl;
    }

    if (! ok && ! threadShouldExit() && onFailure != nullptr)
        MessageManager::callAsync (onFailure);
}
