/*
 * Serves one prepared HTTP response to each connection, from a background thread bound to the
 * loopback address. run() accepts clients one at a time, and answer() reads the request head,
 * stores its first line under the lock and sends the response through sendAll(). Waiting is done
 * in 50 ms polls or on stopEvent, so the destructor can end it.
 */
#include "support/LoopbackHttpServer.h"

namespace PlinkoraTest
{
LoopbackHttpServer::LoopbackHttpServer (Response responseToSend)
    : juce::Thread ("LoopbackHttpServer"), response (std::move (responseToSend))
{
    // Port 0 lets the system pick a free port, which then has to be read back.
    if (listener.createListener (0, "127.0.0.1"))
        port = listener.getBoundPort();

    jassert (port > 0);
    startThread();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The flag is set before the event, so a thread woken by the event finds it and leaves its
    // loop. The listener closes last because run() uses it until the thread ends.
    signalThreadShouldExit();
    stopEvent.signal();
    stopThread (10000);
    listener.close();
}

juce::String LoopbackHttpServer::getUrl (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + "/" + path;
}

juce::StringArray LoopbackHttpServer::getRequestLines() const
{
    const juce::ScopedLock sl (lock);
    return requestLines;
}

int LoopbackHttpServer::findUnusedPort()
{
    juce::StreamingSocket socket;
    socket.createListener (0, "127.0.0.1");
    // Read before close(), which gives the port up. Nothing reserves the number afterwards.
    const int unused = socket.getBoundPort();
    socket.close();
    return unused;
}

void LoopbackHttpServer::run()
{
    while (! threadShouldExit())
    {
        if (listener.waitUntilReady (true, 50) != 1)
            continue;

        if (std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() })
            answer (*client);
    }
}

bool LoopbackHttpServer::sendAll (juce::StreamingSocket& client, const char* data, int numBytes)
{
    // Reading the request without blocking has left the socket non-blocking,
    // so a large write goes out in parts as the send buffer drains.
    while (numBytes > 0)
    {
        if (threadShouldExit())
            return false;

        const int ready = client.waitUntilReady (false, 50);
        if (ready < 0)
            return false;

        if (ready == 0)
            continue;

        const int written = client.write (data, numBytes);
        if (written <= 0)
            return false;

        // A write may take only part: of 10000 bytes with 4096 accepted, 5904 remain for the next
        // round.
        data += written;
        numBytes -= written;
    }

    return true;
}

void LoopbackHttpServer::answer (juce::StreamingSocket& client)
{
    // Read the request head.
    juce::MemoryOutputStream head;
    char buffer[1024];

    // Tests the whole text so far, since the blank line ending the head may be split between two
    // reads.
    while (! head.toString().contains ("\r\n\r\n") && ! threadShouldExit())
    {
        if (client.waitUntilReady (true, 50) != 1)
            continue;

        const int n = client.read (buffer, (int) sizeof (buffer), false);
        if (n <= 0)
            return;

        head.write (buffer, (size_t) n);
    }

    {
        // The scope frees the lock before the long waits below, so getRequestLines() is not held
        // up.
        const juce::ScopedLock sl (lock);
        requestLines.add (head.toString().upToFirstOccurrenceOf ("\r\n", false, false));
    }

    if (response.answerNothing)
    {
        stopEvent.wait (-1); // connected, but not a byte until the server stops
        return;
    }

    juce::String header;
    header << "HTTP/1.1 " << response.status << " "
           << (response.status < 300 ? "OK" : response.status == 404 ? "Not Found" : "Error") << "\r\n";
    if (response.sendContentLength)
        header << "Content-Length: " << (int) response.body.getSize() << "\r\n";
    header << "Content-Type: application/zip\r\nConnection: close\r\n\r\n";

    if (! sendAll (client, header.toRawUTF8(), (int) header.getNumBytesAsUTF8()))
        return;

    const auto* data = static_cast<const char*> (response.body.getData());
    const int size = (int) response.body.getSize();
    // A negative limit sends the whole body. The announced length ignores the limit: a 1000-byte
    // body limited to 400 still announces 1000, so the client sees a broken-off download.
    const int toSend = response.bodyBytesToSend >= 0 ? juce::jmin (size, response.bodyBytesToSend) : size;
    const int piece = response.chunkSize > 0 ? response.chunkSize : juce::jmax (1, toSend);

    for (int sent = 0; sent < toSend && ! threadShouldExit();)
    {
        const int n = juce::jmin (piece, toSend - sent);
        if (! sendAll (client, data + sent, n))
            return;

        sent += n;

        // With 1000 bytes in chunks of 300, pieces of 300, 300, 300 and 100 go out with three
        // pauses. Waiting on the event lets a shutdown cut a pause short.
        if (sent < toSend && response.chunkDelayMs > 0)
            stopEvent.wait (response.chunkDelayMs);
    }

    if (response.holdConnectionOpen)
        stopEvent.wait (-1); // silent until the server stops
}
}
