#pragma once

#include <juce_core/juce_core.h>

namespace PlinkoraTest
{
/** A tiny HTTP server on 127.0.0.1 for download tests. It answers every
    request with the same configured response, one connection at a time, and
    records the request lines it saw. It can leave out the length, send the
    body in slow pieces, or send only part of it and then close the connection
    or hold it open without sending more until the server is destroyed, or
    accept a connection and never answer at all. */
class LoopbackHttpServer : private juce::Thread
{
public:
    struct Response
    {
        int status = 200;
        juce::MemoryBlock body;
        bool sendContentLength = true;
        int chunkSize = 0;              // > 0: send the body in pieces of this size ...
        int chunkDelayMs = 0;           // ... with this pause between them
        int bodyBytesToSend = -1;       // >= 0: send only this much of the body ...
        bool holdConnectionOpen = false; // ... then stay silent until the server stops, or close
        bool answerNothing = false;     // accept and read the request, then send nothing until the server stops

        /** A 200 answer carrying the body, sent whole with its length. */
        static Response withBody (juce::MemoryBlock body)
        {
            Response response;
            response.body = std::move (body);
            return response;
        }
    };

    explicit LoopbackHttpServer (Response response);
    ~LoopbackHttpServer() override;

    int getPort() const noexcept { return port; }

    /** http://127.0.0.1:<port>/<path> */
    juce::String getUrl (const juce::String& path = "PlinkoraSamples.zip") const;

    /** The first line of every request received so far, e.g. "GET /x HTTP/1.1". */
    juce::StringArray getRequestLines() const;

    /** A loopback port on which nothing listens. */
    static int findUnusedPort();

private:
    void run() override;
    void answer (juce::StreamingSocket& client);
    bool sendAll (juce::StreamingSocket& client, const char* data, int numBytes);

    const Response response;
    juce::StreamingSocket listener;
    int port = 0;
    juce::WaitableEvent stopEvent;
    mutable juce::CriticalSection lock;
    juce::StringArray requestLines;
};
}
