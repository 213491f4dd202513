#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/TestHome.h"

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace juce;

// The first folder check runs on the loader thread and may take as long as
// the disk does (a slow network drive). Here the manifest is a named pipe, so
// the check waits inside the read until the test writes to it, well past any
// fixed time limit. Teardown must wait for the check however long it takes,
// before any member goes: deleting the job while it still runs is a
// use-after-free. After that wait the members go in reverse order, the job
// and the parameter tree before the loader (whose own destructor waits for
// its pool anyway), so the tree's release shows whether the processor's own
// wait held.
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

    // The test's own reference to the tree's state: while the tree lives it
    // holds one more.
    const auto state = processor->getParameterTree().state;
    const int referencesWhileTheTreeLives = state.getReferenceCount();
    ASSERT_GE (referencesWhileTheTreeLives, 2);

    // Longer than any limit a teardown might set itself; then the drive answers.
    bool destroyedWhileChecking = false;
    std::thread slowDrive ([&]
    {
        for (int waited = 0; waited < 31000 && state.getReferenceCount() >= referencesWhileTheTreeLives; waited += 50)
            Thread::sleep (50);

        destroyedWhileChecking = state.getReferenceCount() < referencesWhileTheTreeLives;
        const char text[] = "Typewriter.xml\n";
        EXPECT_EQ (write (writer, text, sizeof (text) - 1), (ssize_t) sizeof (text) - 1);
        close (writer);
    });

    processor.reset();
    slowDrive.join();

    EXPECT_FALSE (destroyedWhileChecking) << "the processor's members went before its folder check ended";
    EXPECT_EQ (state.getReferenceCount(), 1);
}
