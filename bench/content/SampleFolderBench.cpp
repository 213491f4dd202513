#include <benchmark/benchmark.h>

#include "content/SampleDownloader.h"

namespace
{
/** A sample folder whose manifest lists n files that all exist. */
struct CompleteFolder
{
    explicit CompleteFolder (int n)
    {
        const auto folder = downloader.sampleDirectory;
        juce::StringArray lines;

        for (int i = 0; i < n; ++i)
        {
            const auto path = "Instrument" + juce::String (i % 9) + "/sample" + juce::String (i) + ".wav";
            const auto file = folder.getChildFile (path);
            file.create();
            lines.add (path);
        }

        folder.getChildFile ("MANIFEST.txt").replaceWithText (lines.joinIntoString ("\n"));
    }

    ~CompleteFolder() { root.deleteRecursively(); }

    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("plinkora-bench", {}, false);
    SampleDownloader downloader { "Plinkora", root };
};
}

// The audio thread asks at the start of every block; after the first check
// the answer must come from the stored flags alone.
static void BM_ValidateFilesStoredResult (benchmark::State& state)
{
    CompleteFolder content (100);
    content.downloader.validateFiles (false);

    for (auto _ : state)
        benchmark::DoNotOptimize (content.downloader.validateFiles (false));
}
BENCHMARK (BM_ValidateFilesStoredResult);

// The first (or a forced) check reads the manifest and tests every path.
static void BM_ValidateFilesFullCheck (benchmark::State& state)
{
    CompleteFolder content ((int) state.range (0));

    for (auto _ : state)
        benchmark::DoNotOptimize (content.downloader.validateFiles (true));

    state.SetItemsProcessed (state.iterations() * state.range (0));
}
BENCHMARK (BM_ValidateFilesFullCheck)->Arg (100)->Arg (1000)->Unit (benchmark::kMicrosecond);
