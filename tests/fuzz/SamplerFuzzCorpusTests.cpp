#include <gtest/gtest.h>

#include "fuzz/SamplerFuzzEntries.h"

#include <juce_core/juce_core.h>

// Every seed and every case the fuzzers found, through the fuzz targets'
// own entry points: a broken promise aborts the test's process.
namespace
{
    using Entry = void (*) (const std::uint8_t*, std::size_t);

    int runCorpus (const char* kind, Entry entry)
    {
        const auto folder = juce::File (PLINKORA_SOURCE_DIR).getChildFile ("tests/fuzz/corpus").getChildFile (kind);
        int count = 0;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        {
            SCOPED_TRACE (file.getFileName());
            juce::MemoryBlock bytes;
            EXPECT_TRUE (file.loadFileAsData (bytes));
            entry (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
            ++count;
        }

        return count;
    }
}

TEST (SamplerFuzzCorpus, Descriptions)
{
    EXPECT_GT (runCorpus ("description", PlinkoraFuzz::loadDescription), 0);
}

TEST (SamplerFuzzCorpus, AudioFiles)
{
    EXPECT_GT (runCorpus ("audio", PlinkoraFuzz::loadAudioFile), 0);
}

TEST (SamplerFuzzCorpus, MidiStreams)
{
    EXPECT_GT (runCorpus ("midi", PlinkoraFuzz::playMidi), 0);
}
