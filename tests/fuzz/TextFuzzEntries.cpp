/*
 * Feeds raw bytes to the processor or to a SampleDownloader, then looks at what is left behind:
 * parameter values, files on disk or a validation result. Each entry silences std::cout, runs the
 * input and returns the first broken rule as text, or an empty string. The processor, the
 * downloaders and the work folder's path are made on first use and shared by later inputs, so an
 * entry must itself reset whatever could mislead its checks. A fuzz target calls
 * initialiseForFuzzing before the first entry, since the home folders have to be set by then.
 */
#include "fuzz/TextFuzzEntries.h"

#include "content/SampleDownloader.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>

using namespace juce;

namespace PlinkoraFuzz
{
namespace
{
    /** The plug-in's diagnostics are not wanted at a million inputs. */
    struct QuietOutput
    {
        // With a null buffer the stream is in a failed state, so each << gives up at once. Setting
        // the previous buffer again also clears that state, and std::cout works as before.
        QuietOutput() : previous (std::cout.rdbuf (nullptr)) {}
        ~QuietOutput() { std::cout.rdbuf (previous); }
        std::streambuf* previous;
    };

    /** A folder of the process's own, below the temporary folder, made once;
        the processor's home (presets) and the sample folders live there. */
    const File& workFolder()
    {
        static const File folder = []
        {
            auto f = File::getSpecialLocation (File::tempDirectory)
                         .getChildFile ("plinkora-fuzz-" + String (SystemStats::getEnvironmentVariable ("USER", "user"))
                                        + "-" + String (Time::getHighResolutionTicks()));
            f.createDirectory();
            return f;
        }();
        return folder;
    }

    std::unique_ptr<HalcyraAudioProcessor>& processorHolder()
    {
        // Held by pointer so that release() can destroy the processor while the framework still
        // runs, rather than at static destruction; processor() makes a new one if asked again.
        static std::unique_ptr<HalcyraAudioProcessor> instance;
        return instance;
    }

    /** One processor for the process, made on first use. */
    HalcyraAudioProcessor& processor()
    {
        auto& instance = processorHolder();

        if (instance == nullptr)
            instance = std::make_unique<HalcyraAudioProcessor>();

        return *instance;
    }

    String checkParameters (HalcyraAudioProcessor& p)
    {
        for (auto* parameter : p.getParameters())
        {
            const auto normalised = parameter->getValue();

            // NaN compares false with both bounds, so only the isfinite test catches it.
            if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
                return "parameter " + parameter->getName (100) + " holds " + String (normalised);

            if (auto* ranged = dynamic_cast<RangedAudioParameter*> (parameter))
            {
                // The same parameter is checked again in its own units. An ID the state tree does
                // not know gives null, which counts as 0: a range starting at 20 would report it.
                const auto* raw = p.apvts.getRawParameterValue (ranged->paramID);
                const auto& range = ranged->getNormalisableRange();
                const auto value = raw != nullptr ? raw->load() : 0.0f;

                if (! std::isfinite (value) || value < range.start || value > range.end)
                    return "parameter " + ranged->paramID + " holds " + String (value);
            }
        }

        return {};
    }

    /** Every file and folder below root that does not lie in allowed. */
    String findStrayFiles (const File& root, const File& allowed, const File& alsoAllowed)
    {
        // Links are listed but not followed. The folders leading down to the allowed one pass too,
        // as they have to exist; a file next to it is reported.
        for (const auto& f : root.findChildFiles (File::findFilesAndDirectories, true, "*", File::FollowSymlinks::no))
            if (f != allowed && ! f.isAChildOf (allowed) && f != alsoAllowed
                && ! allowed.isAChildOf (f))
                return "written outside the sample folder: " + f.getFullPathName();

        return {};
    }
}

String hostState (const uint8_t* data, size_t size)
{
    const QuietOutput quiet;
    auto& p = processor();
    // The size parameter is an int, so a longer block is cut to the largest int instead of turning
    // negative in the cast.
    p.setStateInformation (data, (int) jmin (size, (size_t) std::numeric_limits<int>::max()));
    return checkParameters (p);
}

String presetFile (const uint8_t* data, size_t size)
{
    const QuietOutput quiet;
    auto& p = processor();
    // Worked out on the first call only. The name must stay the one given to loadPreset below, or
    // the bytes would never be read.
    static const auto file = [&p]
    {
        const auto f = p.getUserFolder().getChildFile ("Fuzzed" + p.presetExtension);
        f.getParentDirectory().createDirectory();
        return f;
    }();

    if (! file.replaceWithData (data, size))
        return "could not write " + file.getFullPathName();

    p.loadPreset ("Fuzzed", true);
    return checkParameters (p);
}

String contentArchive (const uint8_t* data, size_t size)
{
    const QuietOutput quiet;
    static const auto root = workFolder().getChildFile ("archive");
    static SampleDownloader downloader ("Plinkora", root);
    static const auto archive = root.getChildFile ("PlinkoraData.zip");

    // A small bound, so that the check of sizes against it is reached.
    downloader.setUnpackLimit (1 << 20);
    // Files left by an earlier input would otherwise be reported as stray or compared with the
    // wrong size.
    root.deleteRecursively();
    downloader.sampleDirectory.createDirectory();

    if (! archive.replaceWithData (data, size))
        return "could not write " + archive.getFullPathName();

    const bool unpacked = downloader.unpackArchive (archive);

    // Runs after a failed unpack as well, since entries may have been written before the failure.
    auto problem = findStrayFiles (root, downloader.sampleDirectory, archive);

    if (problem.isEmpty() && unpacked)
    {
        // Each file holds what the last entry of its name wrote.
        ZipFile zip (archive);
        // Keyed by full path, so a later entry replaces an earlier one: a.wav at 10 and then at 20
        // bytes expects 20, and a\b.wav counts as a/b.wav.
        std::map<String, int64> sizes;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* entry = zip.getEntry (i);
            const auto path = entry->filename.replaceCharacter ('\\', '/');

            if (! entry->isSymbolicLink && path.isNotEmpty() && ! path.endsWithChar ('/'))
                sizes[downloader.sampleDirectory.getChildFile (path).getFullPathName()] = entry->uncompressedSize;
        }

        // An entry with no file on disk is passed over. Here size is the entry's length and hides
        // the parameter.
        for (const auto& [path, size] : sizes)
            if (File (path).existsAsFile() && File (path).getSize() != size)
                return "unpacked " + path + " at " + String (File (path).getSize()) + " bytes, not " + String (size);
    }

    return problem;
}

String manifest (const uint8_t* data, size_t size)
{
    const QuietOutput quiet;
    static const auto root = workFolder().getChildFile ("manifest");
    static SampleDownloader downloader ("Plinkora", root);
    // The static initialiser creates the files once; later inputs replace only the manifest.
    static const bool made = []
    {
        for (auto name : { "Typewriter.xml", "Samples/a.wav", "Samples/b.wav" })
            downloader.sampleDirectory.getChildFile (name).create();
        return true;
    }();
    ignoreUnused (made);

    const auto file = downloader.sampleDirectory.getChildFile ("MANIFEST.txt");

    if (! file.replaceWithData (data, size))
        return "could not write " + file.getFullPathName();

    const bool valid = downloader.validateFiles (true);

    // Rejecting a manifest is always a fine outcome; only an accepted one is searched for a zero
    // byte.
    if (valid && std::memchr (data, 0, size) != nullptr)
        return "a manifest with a zero byte passed";

    return {};
}

void initialiseForFuzzing()
{
    // The processor's home (user presets) and data folders in the work folder.
    const auto home = workFolder().getChildFile ("home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    // Made here so that the calling thread becomes the message thread.
    MessageManager::getInstance();

    // libFuzzer ends the process with exit(): the work folder goes then.
    std::atexit ([] { workFolder().deleteRecursively(); });
}

void release()
{
    // The processor goes first, while the folders it may use still exist.
    processorHolder().reset();
    workFolder().deleteRecursively();
}

int abortOnProblem (const String& problem)
{
    if (problem.isNotEmpty())
    {
        std::fprintf (stderr, "Fuzz check failed: %s\n", problem.toRawUTF8());
        std::abort();
    }

    // Zero is what libFuzzer expects from a target, so a target can return this result directly.
    return 0;
}
}
