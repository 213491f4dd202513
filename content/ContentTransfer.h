#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** Copies a connected web stream into a file on a thread of its own and
    reports progress and the end to a download-task listener (with no task
    pointer), as the framework's download task does.

    The framework's task cannot be given a connection timeout, so a server
    that accepts the connection and never answers would block it for ever.
    This one is handed a stream that was connected with one: the framework
    then bounds the connection, the wait for the first byte and every later
    stall of the transfer.

    Its figures may be read from any thread.
*/
class ContentTransfer : private juce::Thread
{
public:
    /** Connects to url with the given timeout and, when an HTTP answer
        arrives, starts copying its body into the target file. Returns
        nothing when the target cannot be written or no answer arrives, and
        then says why in `problem`. */
    static std::unique_ptr<ContentTransfer> start (const juce::URL& url, const juce::File& target,
                                                   juce::URL::DownloadTaskListener* listener,
                                                   int timeoutMs, juce::String& problem);

    /** Asks the copy to stop and waits for its thread. */
    ~ContentTransfer() override;

    bool isFinished() const noexcept               { return finished.load(); }
    bool hadError() const noexcept                 { return error.load(); }
    int statusCode() const noexcept                { return httpCode; }
    juce::int64 getLengthDownloaded() const noexcept { return downloaded.load(); }
    juce::int64 getTotalLength() const noexcept    { return contentLength; }
    const juce::File& getTargetLocation() const noexcept { return targetLocation; }

private:
    ContentTransfer (std::unique_ptr<juce::WebInputStream>, std::unique_ptr<juce::FileOutputStream>,
                     juce::URL::DownloadTaskListener*);

    void run() override;

    std::unique_ptr<juce::WebInputStream> stream;
    std::unique_ptr<juce::FileOutputStream> fileStream;
    juce::URL::DownloadTaskListener* const listener;
    const juce::File targetLocation;
    const juce::int64 contentLength;
    const int httpCode;

    std::atomic<juce::int64> downloaded { 0 };
    std::atomic<bool> finished { false }, error { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentTransfer)
};
