/*
 * Downloads a body of about 3 MB from the loopback server through JUCE's own URL stream and checks
 * it byte for byte, once per way of sending it.
 */
#include <gtest/gtest.h>

#include "support/LoopbackHttpServer.h"

using namespace juce;

TEST (ThreadedLoopbackHttpServer, ABodyFarLargerThanTheSendBufferArrivesWhole)
{
    // Several megabytes, as a real content archive is, in one piece and in parts.
    MemoryBlock body (3 * 1024 * 1024 + 17);
    // The fixed seed gives the same bytes on every run, and varied bytes reveal a lost, repeated
    // or shifted piece that a constant body would hide.
    Random random (42);
    random.fillBitsRandomly (body.getData(), body.getSize());

    // 0 leaves the body in one piece; 100000 splits its 3145745 bytes into 31 full pieces and a
    // last one of 45745.
    for (const int chunkSize : { 0, 100000 })
    {
        SCOPED_TRACE (chunkSize);
        PlinkoraTest::LoopbackHttpServer::Response response;
        response.body = body;
        response.chunkSize = chunkSize;
        PlinkoraTest::LoopbackHttpServer server (response);

        int status = 0;
        auto stream = URL (server.getUrl()).createInputStream (URL::InputStreamOptions (URL::ParameterHandling::inAddress)
                                                                   .withStatusCode (&status)
                                                                   .withConnectionTimeoutMs (5000));
        ASSERT_NE (stream, nullptr);
        EXPECT_EQ (status, 200);

        MemoryBlock received;
        stream->readIntoMemoryBlock (received);
        EXPECT_TRUE (received == body) << received.getSize() << " of " << body.getSize() << " bytes";
    }
}
