/*
 * Renders the demo instruments into a folder, lists the files in a manifest and zips what the
 * manifest names. Each instrument is written by its own job and PackWriter; once the jobs are
 * done, their file lists are joined in instrument order, which fixes the manifest and through it
 * the archive. writeArchive takes its entries from the manifest alone, so writePack must have
 * succeeded on that folder first. Failures come back as a juce::Result with a message.
 */
#include "contentpack/ContentPack.h"

#include "contentpack/Instruments.h"

namespace ContentPack
{
const char* const manifestFileName = "MANIFEST.txt";
const char* const archiveFileName = "PlinkoraSamples.zip";

namespace
{
    /** Builds one instrument on a pool thread with a writer of its own, so
        that the files of every instrument come out the same whatever the
        order in which the instruments finish. */
    class InstrumentJob : public juce::ThreadPoolJob
    {
    public:
        // The job keeps a reference to the instrument, so the instrument must outlive it.
        InstrumentJob (const Instruments::Instrument& instrumentToWrite, const juce::File& folder)
            : juce::ThreadPoolJob (instrumentToWrite.name), instrument (instrumentToWrite), writer (folder)
        {
        }

        JobStatus runJob() override
        {
            instrument.write (writer);
            return jobHasFinished;
        }

        const PackWriter& getWriter() const noexcept { return writer; }

    private:
        const Instruments::Instrument& instrument;
        PackWriter writer;
    };

    int compressionLevelFor (const juce::String& path)
    {
        // FLAC is compressed already; everything else deflates well.
        return path.endsWithIgnoreCase (".flac") ? 0 : 9;
    }
}

juce::StringArray getInstrumentNames()
{
    juce::StringArray names;
    for (const auto& instrument : Instruments::all())
        names.add (instrument.name);
    return names;
}

juce::Result writePack (const juce::File& folder)
{
    if (! folder.createDirectory())
        return juce::Result::fail ("Cannot create " + folder.getFullPathName());

    // Declared outside the pool's scope because the jobs must outlive the pool that runs them.
    std::vector<std::unique_ptr<InstrumentJob>> jobs;
    {
        juce::ThreadPool pool (juce::jlimit (1, 4, juce::SystemStats::getNumCpus()));

        for (const auto& instrument : Instruments::all())
        {
            jobs.push_back (std::make_unique<InstrumentJob> (instrument, folder));
            // Passing false leaves ownership with the vector; the pool must not delete the job.
            pool.addJob (jobs.back().get(), false);
        }

        for (auto& job : jobs)
            pool.waitForJobToFinish (job.get(), -1);
    }

    // Joined in job order, not in order of finishing; the first failed writer in that order ends
    // the call before a manifest is written.
    juce::StringArray files;
    for (const auto& job : jobs)
    {
        if (job->getWriter().getResult().failed())
            return job->getWriter().getResult();

        files.addArray (job->getWriter().getWrittenFiles());
    }

    auto manifest = folder.getChildFile (manifestFileName);
    // Fixed LF line ends keep the manifest's bytes the same on every platform.
    if (! manifest.replaceWithText (files.joinIntoString ("\n") + "\n", false, false, "\n"))
        return juce::Result::fail ("Cannot write " + manifest.getFullPathName());

    return juce::Result::ok();
}

juce::Result writeArchive (const juce::File& packFolder, const juce::File& archive)
{
    const auto manifest = packFolder.getChildFile (manifestFileName);
    if (! manifest.existsAsFile())
        return juce::Result::fail ("No " + juce::String (manifestFileName) + " in " + packFolder.getFullPathName());

    juce::StringArray entries { manifestFileName };
    for (const auto& line : juce::StringArray::fromLines (manifest.loadFileAsString()))
        if (line.isNotEmpty())
            entries.add (line);

    // Every entry gets the same time stamp, so that the archive's bytes
    // depend only on its content.
    const juce::Time fixedTime (2024, 0, 1, 0, 0, 0, 0, true);
    juce::ZipFile::Builder builder;

    for (const auto& entry : entries)
    {
        // An entry that climbs out of the folder, such as ../x, is refused even if that file
        // exists.
        const auto file = packFolder.getChildFile (entry);
        if (! file.existsAsFile() || ! file.isAChildOf (packFolder))
            return juce::Result::fail ("Missing pack file: " + entry);

        builder.addEntry (file.createInputStream().release(), compressionLevelFor (entry), entry, fixedTime);
    }

    // FileOutputStream appends to an existing file, so the old archive goes first, but only once
    // every entry has been found.
    if (! archive.getParentDirectory().createDirectory() || (archive.exists() && ! archive.deleteFile()))
        return juce::Result::fail ("Cannot replace " + archive.getFullPathName());

    juce::FileOutputStream out (archive);
    if (! out.openedOk() || ! builder.writeToStream (out, nullptr))
        return juce::Result::fail ("Cannot write " + archive.getFullPathName());

    // Flushing first lets a failed write of buffered data show in the status.
    out.flush();
    return out.getStatus().wasOk() ? juce::Result::ok() : juce::Result::fail ("Cannot write " + archive.getFullPathName());
}
}
