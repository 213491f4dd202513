/*
 * Opens the target file and connects on the caller's thread, then copies the response body to disk
 * on a thread of its own. Failures before the copy come back as text and a null result, later ones
 * through the error flag. The copying thread publishes its byte count and end state in atomics,
 * which the owner can poll while the listener is called from the copying thread.
 */
#include "content/ContentTransfer.h"

using namespace juce;

std::unique_ptr<ContentTransfer> ContentTransfer::start (const URL& url, const File& target,
                                                         URL::DownloadTaskListener* listener, int timeoutMs,
                                                         String& problem)
{
    // An output stream on an existing file appends, so leftovers would end up in front of the new
    // body.
    target.deleteFile();
    auto fileStream = target.createOutputStream (0x8000);

    if (fileStream == nullptr)
    {
        problem = "could not write " + target.getFullPathName();
        return nullptr;
    }

    auto stream = std::make_unique<WebInputStream> (url, false);
    stream->withConnectionTimeout (timeoutMs);

    // A server that accepts and never answers ends the connect with an error
    // once the timeout has passed, and leaves no status code. A refused or
    // unknown address fails at once.
    const auto startTime = Time::getMillisecondCounter();

    // An HTTP error such as 404 still counts as an answer and its body is copied; the caller has
    // to check the status code.
    if (! stream->connect (nullptr) || stream->getStatusCode() <= 0)
    {
        const auto waited = (int) (Time::getMillisecondCounter() - startTime);
        problem = waited >= timeoutMs ? "timed out, no answer from " + url.getDomain() + " within "
                                          + String (timeoutMs / 1000.0, 1) + " s"
                                      : "could not connect to " + url.getDomain();
        return nullptr;
    }

    return std::unique_ptr<ContentTransfer> (new ContentTransfer (std::move (stream), std::move (fileStream), listener));
}

ContentTransfer::ContentTransfer (std::unique_ptr<WebInputStream> connected, std::unique_ptr<FileOutputStream> target,
                                  URL::DownloadTaskListener* listenerToUse)
    : Thread ("Content transfer"),
      stream (std::move (connected)),
      fileStream (std::move (target)),
      listener (listenerToUse),
      targetLocation (fileStream->getFile()),
      contentLength (stream->getTotalLength()),
      httpCode (stream->getStatusCode())
{
    // Started last, because run() uses the members set above.
    startThread();
}

ContentTransfer::~ContentTransfer()
{
    // Cancelling the stream ends a read that is waiting for a server that
    // has gone quiet, so giving a transfer up never waits out the timeout.
    signalThreadShouldExit();
    // The exit signal must come first, so that run() sees a stop and leaves the listener alone.
    stream->cancel();
    waitForThreadToExit (-1);
}

void ContentTransfer::run()
{
    HeapBlock<char> buffer (0x8000);
    bool failed = false;
    int64 count = 0;

    while (! (stream->isExhausted() || stream->isError() || threadShouldExit()))
    {
        if (listener != nullptr)
            listener->progress (nullptr, count, contentLength);

        // With 40000 bytes announced the reads ask for 32768 and then 7232; an unknown length
        // always asks for the full buffer.
        const auto wanted = (int) jmin ((int64) 0x8000, contentLength < 0 ? std::numeric_limits<int64>::max()
                                                                          : contentLength - count);
        const auto actual = stream->read (buffer.get(), wanted);

        if (actual < 0 || threadShouldExit() || stream->isError())
            break;

        if (! fileStream->write (buffer.get(), (size_t) actual))
        {
            failed = true;
            break;
        }

        count += actual;
        downloaded = count;

        if (count == contentLength)
            break;
    }

    // Closing flushes buffered bytes before the transfer is reported as finished.
    fileStream.reset();

    if (threadShouldExit() || stream->isError() || (contentLength > 0 && count < contentLength))
        failed = true;

    // Stored before the finished flag, so whoever sees that flag set reads the final error value.
    error = failed;
    const bool stopped = threadShouldExit();
    finished = true;

    if (listener != nullptr && ! stopped)
        listener->finished (nullptr, ! failed);
}
