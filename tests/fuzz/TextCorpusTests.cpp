/*
 * Replays stored inputs through the four text entry points, one test per kind, each with its own
 * folder below tests/fuzz/corpus. An entry reports by its returned text, so a failing file is
 * named and the files after it still run.
 */
#include <gtest/gtest.h>

#include "fuzz/TextFuzzEntries.h"
#include "support/JucePrinters.h"
#include "support/StdoutCapture.h"

using namespace juce;

namespace
{
    using Entry = String (*) (const uint8_t*, size_t);

    /** Every seed and every case the fuzzers found for one kind of input,
        run through the fuzz target's entry point. */
    void runCorpus (const char* kind, Entry entry)
    {
        const auto folder = File (PLINKORA_SOURCE_DIR).getChildFile ("tests/fuzz/corpus").getChildFile (kind);
        const auto files = folder.findChildFiles (File::findFiles, false, "*");
        // A missing or misspelt folder yields no files, and the loop would then pass without
        // running one input.
        ASSERT_FALSE (files.isEmpty()) << folder.getFullPathName();

        for (const auto& file : files)
        {
            MemoryBlock data;
            ASSERT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();

            PlinkoraTest::StdoutCapture quiet;
            const auto problem = entry (static_cast<const uint8_t*> (data.getData()), data.getSize());
            quiet.takeLines();
            EXPECT_EQ (problem, String()) << kind << "/" << file.getFileName();
        }

        // Files of one corpus share a processor, so each starts from the state the previous one
        // left; the next corpus gets a new one.
        PlinkoraFuzz::release();
    }
}

TEST (FuzzCorpus, HostStates)      { runCorpus ("hoststate", PlinkoraFuzz::hostState); }
TEST (FuzzCorpus, PresetFiles)     { runCorpus ("preset", PlinkoraFuzz::presetFile); }
TEST (FuzzCorpus, ContentArchives) { runCorpus ("archive", PlinkoraFuzz::contentArchive); }
TEST (FuzzCorpus, Manifests)       { runCorpus ("manifest", PlinkoraFuzz::manifest); }
