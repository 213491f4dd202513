/*
 * Checks that a counter sees the heap calls of its own thread and no others. Small jobs run one by
 * one under a fresh counter, then a block made earlier is freed under one, and last a second
 * thread allocates while this thread counts.
 */
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using PlinkoraTest::ScopedAllocationCounter;

TEST (AllocationCounter, SeesMallocCallocReallocAndFreeAsTheFrameworkUsesThem)
{
    struct Case { const char* name; std::function<void()> work; bool allocates, frees; };
    // Where the malloc family is not counted, m is false, and the rows that use it expect a count
    // of zero instead of being skipped.
    constexpr auto m = ScopedAllocationCounter::countsMallocFamily;
    const Case cases[] = {
        { "operator new and delete", [] { int* volatile p = new int (3); delete p; }, true, true },
        { "an audio buffer (malloc)", [] { juce::AudioBuffer<float> b (2, 512); }, m, m },
        { "a growing MIDI buffer (realloc)",
          [] { juce::MidiBuffer m; for (int i = 0; i < 200; ++i) m.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i); },
          m, m },
        { "calloc and free", [] { void* volatile p = std::calloc (16, 4); std::free (p); }, m, m },
        { "a free alone", [] {}, false, false },
        { "stack work", [] { float f[64] {}; f[3] = 1.0f; (void) f; }, false, false },
    };

    // Made before any counter exists, so that the last counter sees the free without its
    // allocation.
    void* volatile allocatedBefore = std::malloc (32);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedAllocationCounter counter;
        c.work();
        EXPECT_EQ (counter.getAllocations() > 0, c.allocates);
        EXPECT_EQ (counter.getFrees() > 0, c.frees);
    }

    {
        ScopedAllocationCounter counter;
        std::free (allocatedBefore);
        EXPECT_EQ (counter.getAllocations(), 0);
        EXPECT_EQ (counter.getFrees(), m ? 1 : 0);
    }

    // Another thread's heap work, done while this thread's counter counts,
    // is not counted here. The thread is made before the counter (making it
    // allocates), and its work is waited for by spinning on an atomic, which
    // allocates nothing.
    std::atomic<int> stage { 0 };
    // The thread holds back until stage is 1, which is set once the counter exists, and sets 2
    // when its work is done.
    std::thread other ([&stage]
    {
        while (stage.load() != 1)
            std::this_thread::yield();

        for (int i = 0; i < 100; ++i)
        {
            int* volatile p = new int[64];
            delete[] p;
            juce::AudioBuffer<float> b (2, 4096);
        }

        stage = 2;
    });

    {
        ScopedAllocationCounter counter;
        stage = 1;

        while (stage.load() != 2)
            std::this_thread::yield();

        EXPECT_EQ (counter.getCount(), 0);
    }

    other.join();
}
