#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/TestHome.h"

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace juce;

// The first folder check runs on the loader thread and may take as long as
// the disk does (a slow network drive). Here the manifest is a named pipe, so
// the check waits inside the read until the test writes to it, well past any
// fixed time limit. Teardown must wait for the check however long it takes:
// deleting the job while it still runs is a use-after-free, which the
// AddressSanitizer run of this test reports.
TEST (ThreadedProcessorTeardown, WaitsForASlowFolderCheckHoweverLongItTakes)
{
    PlinkoraTest::ScopedTestHome home;
    auto processor = std::make_unique<HalcyraAudioProcessor>();

    const auto folder = processor->sampleDownloader.sampleDirectory;
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto manifest = folder.getChildFile ("MANIFEST.txt");
    ASSERT_EQ (mkfifo (manifest.getFullPathName().toRawUTF8(), 0600), 0);

    processor->prepareToPlay (48000.0, 256);
    AudioBuffer<float> buffer (2, 256);
    MidiBuffer midi;
    processor->processBlock (buffer, midi); // queues the check on the loader thread

    // A writer can open the pipe only once the check has opened it to read.
    int writer = -1;
    for (int tries = 0; tries < 2000 && writer < 0; ++tries)
    {
        writer = open (manifest.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (writer < 0)
            Thread::sleep (5);
    }
    ASSERT_GE (writer, 0) << "the folder check never read the manifest";

    // Longer than any limit a teardown might set itself; then the drive answers.
    std::atomic<bool> destroyed { false };
    bool destroyedWhileChecking = false;
    std::thread slowDrive ([&]
    {
        for (int waited = 0; waited < 31000 && ! destroyed.load(); waited += 50)
            Thread::sleep (50);

        destroyedWhileChecking = destroyed.load();
        const char text[] = "Typewriter.xml\n";
        EXPECT_EQ (write (writer, text, sizeof (text) - 1), (ssize_t) sizeof (text) - 1);
        close (writer);
    });

    processor.reset();
    destroyed = true;
    slowDrive.join();

    EXPECT_FALSE (destroyedWhileChecking) << "the processor was gone before its folder check ended";
}
