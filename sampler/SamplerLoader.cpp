/*
 * Turns an XML instrument description into voices, groups and decoded samples, and puts them into
 * the sampler while it may be playing. Loads run one after another on a single pool thread, which
 * builds everything aside and then calls handOver to swap voices and groups under the sampler's
 * voicesLock. Audio settings can change during a load, so they sit behind settingsLock and
 * handOver checks them again. Where both locks are needed, settingsLock comes first and voicesLock
 * second. Files that cannot be used are reported on standard output and mostly skipped, but a
 * sample without frames ends the load.
 */
#include "sampler/SamplerLoader.h"

#include "content/XmlFence.h"
#include "sampler/AudioFileCheck.h"
#include "sampler/FileAudioFormatReaderFactory.h"

#include <cmath>
#include <iostream>

namespace
{
    /** One line of standard output for the content author or the support desk. */
    void writeDiagnostic (const juce::String& line)
    {
        // std::endl flushes, so the line is out even if the process ends soon after.
        std::cout << line << std::endl;
    }

    /** A description's value limited to its sound range: a value outside it
        (or not a number) is replaced, with a diagnostic line naming the file. */
    template <typename Value>
    Value clampToRange (Value value, Value minimum, Value maximum, Value fallback,
                        const char* attribute, const juce::File& description)
    {
        // NaN compares false with both limits and would pass through jlimit unchanged, hence the
        // separate test. For Sustain (0..1, fallback 1), 1.5 gives 1, -0.2 gives 0 and NaN gives
        // 1.
        const auto limited = std::isnan ((double) value) ? fallback : juce::jlimit (minimum, maximum, value);

        // Negated equality rather than !=, in the same form as the sample repair; a replaced NaN
        // is reported too, as it equals nothing.
        if (! (limited == value))
            writeDiagnostic (juce::String (attribute) + "=\"" + juce::String ((double) value) + "\" out of range "
                             + juce::String ((double) minimum) + ".." + juce::String ((double) maximum) + ", using "
                             + juce::String ((double) limited) + ": " + description.getFullPathName());

        return limited;
    }
}

//==============================================================================
/** One queued load. The pool deletes it when it has finished. */
class SamplerLoader::LoadJob : public juce::ThreadPoolJob
{
public:
    explicit LoadJob (SamplerLoader& l)
        : juce::ThreadPoolJob ("Load instrument"), loader (l) {}

    /** Only while the job is in no pool. */
    void set (const juce::File& f, std::atomic<bool>& flag) noexcept
    {
        file = f;       // shares the path's text: no allocation
        // Only the address is kept, so the caller's flag must outlive the job.
        loaded = &flag;
    }

    // Lets no exception out: a failed load ends as a finished job, and the pool goes on to the
    // next one.
    JobStatus runJob() override
    {
        try
        {
            // The result is not looked at: a load that returns false also sets the flag, and only
            // an exception leaves it clear.
            loader.LoadFromFile (file);
            loaded->store (true);
        }
        catch (const std::exception& e)
        {
            // The load ends here and the flag stays clear: nothing plays until
            // another instrument is asked for.
            writeDiagnostic ("Instrument load ended: " + juce::String (e.what()));
        }
        catch (...)
        {
            writeDiagnostic ("Instrument load ended by an unknown error");
        }
        // Takes the job out of the pool, after which a job made ahead can be queued again.
        return jobHasFinished;
    }

private:
    SamplerLoader& loader;
    juce::File file;
    // Null until set() has run, so set() must come before the job is queued.
    std::atomic<bool>* loaded = nullptr;
};

/** A preparation of the voices queued behind the loader's other jobs. */
class SamplerLoader::PrepareJob : public juce::ThreadPoolJob
{
public:
    explicit PrepareJob (SamplerLoader& l) : juce::ThreadPoolJob ("Prepare voices"), loader (l) {}

    JobStatus runJob() override
    {
        // Read when the job runs, not when it was queued: if 44100 and then 48000 are requested
        // before the first job starts, both jobs prepare for 48000.
        const auto p = loader.currentPreparation();
        loader.prepareToPlay (p.sampleRate, p.blockSize, p.numChannels);
        return jobHasFinished;
    }

private:
    SamplerLoader& loader;
};

//==============================================================================
SamplerLoader::SamplerLoader (juce::MPEInstrument& instrument)
    : threadPool (std::make_unique<juce::ThreadPool> (1)),
      sampler (instrument)
{
    // Without registered formats the manager could make no reader, and every sample would be
    // skipped.
    formatManager.registerBasicFormats();

    // Owned by loadJobs for the loader's whole life and reused, so a request normally allocates no
    // job.
    for (auto& job : loadJobs)
        job = std::make_unique<LoadJob> (*this);
}

// The false lets a running load finish instead of asking it to stop, and -1 waits without limit,
// so destruction can take as long as that load. The jobs hold references to this object and must
// not outlive it.
SamplerLoader::~SamplerLoader()
{
    // Drop queued loads, wait for a running one, then stop the thread, all
    // before the sampler and the format manager go.
    threadPool->removeAllJobs (false, -1);
    threadPool.reset();
}

// Queues the load and returns. Requests run in the order they came, so the last one decides what
// stays loaded. The flag is not cleared here; a caller that waits on it has to clear it first.
void SamplerLoader::LoadFromFileThreaded (const juce::File& file, std::atomic<bool>& loaded)
{
    // A job made ahead when one is free (only this caller queues them, so a job
    // outside the pool stays outside it until it is queued here).
    for (auto& job : loadJobs)
    {
        // True for a queued job as well as a running one; changing either would alter a load
        // already requested.
        if (! threadPool->contains (job.get()))
        {
            // Filled in before queueing, because the pool thread may start the job at once.
            job->set (file, loaded);
            // The false leaves ownership with loadJobs; the pool must not delete a job that will
            // be reused.
            threadPool->addJob (job.get(), false);
            return;
        }
    }

    // Every job made ahead is busy. This one belongs to the pool, which deletes it after its run.
    auto* extra = new LoadJob (*this);
    extra->set (file, loaded);
    threadPool->addJob (extra, true);
}

//==============================================================================
bool SamplerLoader::LoadFromFile (const juce::File& file)
{
    namespace ID = InstrumentDescription;

    // These members are written without a lock and read by makeSound and makeSample, so only one
    // load may run at a time. The single pool thread ensures that for queued loads.
    instrumentFolder = file.getParentDirectory();
    descriptionFile = file;
    // The budget is counted per load. The previous instrument stays in memory until the handover
    // and is not part of the count.
    bytesLoaded = 0;

    std::unique_ptr<juce::XmlElement> patch;
    juce::String problem;
    if (file.existsAsFile())
        patch = XmlFence::parseFile (file, problem);

    // Covers a missing file, where problem stays empty, and a failed parse. Returning here, as
    // with a wrong root below, leaves the sampler's current voices and groups in place.
    if (patch == nullptr)
    {
        writeDiagnostic ("Could not read instrument description: " + file.getFullPathName()
                         + (problem.isNotEmpty() ? " (" + problem + ")" : juce::String()));
        return false;
    }

    if (! ID::isDescriptionRoot (*patch))
    {
        writeDiagnostic ("Not an instrument description (no PATCH root): " + file.getFullPathName());
        return false;
    }

    // Kept for the whole build, so that handOver can tell whether the settings changed meanwhile.
    const auto preparation = currentPreparation();

    // Lower zone of 15 member channels, 48 semitones per-note bend, 2 on the
    // master channel. Called outside the voice lock: the instrument calls
    // back into the sampler under its own lock.
    juce::MPEZoneLayout layout;
    layout.setLowerZone (15, 48, 2);
    sampler.setZoneLayout (layout);

    juce::OwnedArray<MPESynthVoiceBase> newVoices;
    std::vector<std::shared_ptr<MPESamplerGroup>> newGroups;

    const auto* settings = ID::findChild (*patch, "SETTINGS");
    const auto* groups = ID::findChild (*patch, "GROUPS");
    // Unlike the returns above, this one hands over empty lists: the old instrument goes, and
    // maxVoices becomes 0.
    if (settings == nullptr || groups == nullptr)
    {
        writeDiagnostic ("Instrument description without " + juce::String (settings == nullptr ? "SETTINGS" : "GROUPS")
                         + ": " + file.getFullPathName());
        handOver (newVoices, preparation, newGroups, 0);
        return false;
    }

    // Parameters pass down from GROUPS to GROUP to SAMPLE, and the data ones on to DATA; each
    // level's result is the inherited set of the next.
    const auto groupsData = getDataParamsForElement (groups, {});
    const auto groupsSample = getSampleParamsForElement (groups, {});

    // The new voices, prepared and given their effects here, on the loader thread.
    const auto voiceSettings = ID::getVoiceSettings (settings);
    for (int i = 0; i < voiceSettings.numVoices; ++i)
    {
        // The constructor already takes the settings, so only the effects callback is left to run,
        // not prepareVoice.
        auto* voice = new MPESamplerVoice (preparation.sampleRate, preparation.blockSize, preparation.numChannels);
        newVoices.add (voice);

        if (prepareVoiceEffects)
            prepareVoiceEffects (*voice, preparation.sampleRate, preparation.blockSize, preparation.numChannels);
    }

    sampler.shouldStealVoices.store (voiceSettings.voiceStealingEnabled);

    // A group joins newGroups only when all its sounds are made. If a file in the third GROUP
    // fails, the first two are handed over and the third is dropped.
    try
    {
        for (const auto* groupElement : ID::findChildren (*groups, "GROUP"))
            newGroups.push_back (makeGroup (*groupElement, groupsSample, groupsData));
    }
    catch (const SampleLoadError&)
    {
        // The load ends here; the engine keeps the voices and the groups
        // completed before the failing file.
        handOver (newVoices, preparation, newGroups, voiceSettings.numVoices);
        // Passed on so that LoadJob leaves the loaded flag clear.
        throw;
    }

    handOver (newVoices, preparation, newGroups, voiceSettings.numVoices);
    return true;
}

SamplerLoader::Preparation SamplerLoader::currentPreparation() const
{
    // One lock for all three values, so a rate from one call is never paired with a block size
    // from another.
    const juce::ScopedLock sl (settingsLock);
    return { sampleRate, blockSize, numChannels };
}

// Touches the voice without locking. The caller either holds voicesLock, as prepareToPlay does, or
// has a voice that the sampler does not know yet, as handOver does.
void SamplerLoader::prepareVoice (MPESamplerVoice& voice, const Preparation& preparation)
{
    voice.prepareToPlay (preparation.sampleRate, preparation.blockSize, preparation.numChannels);

    if (prepareVoiceEffects)
        prepareVoiceEffects (voice, preparation.sampleRate, preparation.blockSize, preparation.numChannels);
}

void SamplerLoader::handOver (juce::OwnedArray<MPESynthVoiceBase>& newVoices, const Preparation& builtFor,
                              std::vector<std::shared_ptr<MPESamplerGroup>>& newGroups, int numVoicesWanted)
{
    // Typed pointers to the voices that newVoices owns, collected before voicesLock is taken to
    // keep the time under it short.
    std::vector<MPESamplerVoice*> newList;
    newList.reserve ((size_t) newVoices.size());
    for (auto* voice : newVoices)
        if (auto* samplerVoice = dynamic_cast<MPESamplerVoice*> (voice))
            newList.push_back (samplerVoice);

    // A preparation that came while the load was building holds the settings
    // now; the new voices take them before anyone sees them.
    const juce::ScopedLock settings (settingsLock);
    // settingsLock stays held to the end, so no new settings can slip in between this comparison
    // and the rate given to the sampler. Voices built for 44100 are prepared again here if the
    // rate is now 48000.
    const Preparation current { sampleRate, blockSize, numChannels };

    if (! (current == builtFor))
        for (auto* voice : newList)
            prepareVoice (*voice, current);

    {
        // Held across all four changes, so that rendering never meets new voices with old groups.
        // replaceVoices may lock again, since a JUCE CriticalSection is re-entrant.
        const juce::ScopedLock sl (sampler.voicesLock);
        sampler.replaceVoices (newVoices);
        voiceList.swap (newList);
        sampler.groups.swap (newGroups);
        // Never more than the pool holds, as the sampler picks voices among the first maxVoices.
        sampler.maxVoices = juce::jmin (numVoicesWanted, sampler.voices.size());
    }

    // Stops the new voices' notes before they have any, releases the notes the
    // instrument still holds and makes room for the sounds' samples.
    sampler.setCurrentPlaybackSampleRate (current.sampleRate);

    // The old voices and groups (now in newVoices and newGroups) go when this
    // returns, on the loader thread, outside the voice lock.
}

std::shared_ptr<MPESamplerGroup> SamplerLoader::makeGroup (const juce::XmlElement& groupElement,
                                                           const SampleParams& inheritedSample,
                                                           const DataParams& inheritedData)
{
    const auto groupData = getDataParamsForElement (&groupElement, inheritedData);
    const auto groupSample = getSampleParamsForElement (&groupElement, inheritedSample);

    auto group = std::make_shared<MPESamplerGroup>();
    for (const auto* sampleElement : InstrumentDescription::findChildren (groupElement, "SAMPLE"))
        group->sounds.push_back (makeSound (*sampleElement, groupSample, groupData));

    return group;
}

std::shared_ptr<MPESamplerSound> SamplerLoader::makeSound (const juce::XmlElement& sampleElement,
                                                           const SampleParams& inheritedSample,
                                                           const DataParams& inheritedData)
{
    namespace ID = InstrumentDescription;

    const auto params = getSampleParamsForElement (&sampleElement, inheritedSample);
    const auto soundData = getDataParamsForElement (&sampleElement, inheritedData);

    auto sound = std::make_shared<MPESamplerSound>();
    const auto time = [this] (double seconds, const char* attribute)
    {
        // A negative time or NaN becomes 0, and one that is too long becomes maxEnvelopeSeconds.
        return (float) clampToRange (seconds, 0.0, maxEnvelopeSeconds, 0.0, attribute, descriptionFile);
    };

    sound->adsr = { time (params.attack, "Attack"), time (params.decay, "Decay"),
                    (float) clampToRange (params.sustain, 0.0, 1.0, 1.0, "Sustain", descriptionFile),
                    time (params.release, "Release") };
    sound->loopMode = params.loopMode;
    sound->sequenceMode = params.sequenceMode;
    sound->useGlobalAdsr = params.globalAdsr;

    const auto notes = ID::noteZoneFor (params);
    sound->minNote = notes.minNote;
    sound->maxNote = notes.maxNote;

    const auto velocities = ID::velocityZoneFor (params);
    sound->minVelocity = velocities.minVelocity;
    sound->maxVelocity = velocities.maxVelocity;

    // A null sample means a skipped file, and the rest of the sound still loads. If all are
    // skipped, the sound is returned with no samples, so its users must accept an empty list.
    for (const auto* dataElement : ID::findChildren (sampleElement, "DATA"))
        if (auto sample = makeSample (getDataParamsForElement (dataElement, soundData)))
            sound->samples.push_back (std::move (sample));

    return sound;
}

// Returns null when the file is to be skipped, and throws SampleLoadError only for a file without
// frames. The Sample, which takes the memory, is built only after the checks and the budget test
// have passed.
std::unique_ptr<Sample> SamplerLoader::makeSample (const DataParams& data)
{
    const auto file = InstrumentDescription::resolveSampleFile (instrumentFolder, data.filename);
    if (file == juce::File())
    {
        writeDiagnostic (data.filename.isEmpty() ? juce::String ("Sample without a file name skipped")
                                                 : "Sample file outside the instrument folder skipped: " + data.filename);
        return {};
    }

    if (! file.existsAsFile())
    {
        writeDiagnostic ("Sample file not found: " + file.getFullPathName());
        return {};
    }

    // The framework's readers mishandle some damaged files: they are refused
    // before a reader is made, and a reader before it reads.
    if (const auto problem = AudioFileCheck::problemBeforeReading (file); problem.isNotEmpty())
    {
        writeDiagnostic ("Damaged audio file skipped, " + problem + ": " + file.getFullPathName());
        return {};
    }

    auto reader = FileAudioFormatReaderFactory (file).make (formatManager);
    if (reader == nullptr)
    {
        writeDiagnostic ("Not a readable audio file: " + file.getFullPathName());
        return {};
    }

    if (const auto problem = AudioFileCheck::problemWithFormat (*reader); problem.isNotEmpty())
    {
        writeDiagnostic ("Audio file skipped, " + problem + ": " + file.getFullPathName());
        return {};
    }

    // An upper limit, found without building the Sample. A 16-bit stereo WAV of 2880000 frames
    // needs (2880000 + 4) * 2 * 4 = 23040032 bytes. A file that Sample would refuse gives 0,
    // passes the budget test and gets its reason from the constructor.
    const auto bytesNeeded = Sample::bytesNeededFor (*reader);
    if (bytesNeeded > memoryBudget - bytesLoaded)
    {
        writeDiagnostic ("Instrument memory budget of " + juce::String (memoryBudget / (1024 * 1024))
                         + " MB exceeded, sample skipped: " + file.getFullPathName());
        return {};
    }

    const auto gain = clampToRange (data.gain, 0.0f, maxGain, 1.0f, "Gain", descriptionFile);
    // Called for its diagnostic line alone: the limited value is dropped, and the Sample takes its
    // root from rootFrequencyFor.
    clampToRange (InstrumentDescription::rootNoteFor (data), 0, 127, 0, "Root", descriptionFile);

    try
    {
        auto sample = std::make_unique<Sample> (*reader, InstrumentDescription::rootFrequencyFor (data), gain,
                                                data.loopStart, data.loopEnd, data.loopFade);

        // A shortened file is still used, with the frames it really has.
        if (sample->length < sample->claimedLength)
            writeDiagnostic ("Sample file holds " + juce::String (sample->length) + " of the "
                             + juce::String (sample->claimedLength) + " frames its header claims: " + file.getFullPathName());

        if (sample->numValuesRepaired > 0)
            writeDiagnostic ("Sample file holds " + juce::String (sample->numValuesRepaired) + " values that are not finite or beyond "
                             + juce::String (Sample::maxMagnitude) + " in magnitude, silenced or limited: " + file.getFullPathName());

        // Counts the buffer as allocated, silent frames included. This can be less than
        // bytesNeeded, for instance when a FLAC file decodes to fewer frames than its size allows.
        bytesLoaded += sample->buffer.getNumChannels() * (juce::int64) sample->buffer.getNumSamples() * (juce::int64) sizeof (float);
        return sample;
    }
    catch (const SampleLoadError& e)
    {
        // Leaves through makeSound and makeGroup to LoadFromFile, which hands over the completed
        // groups. A file that is too large costs only itself.
        if (e.reason == SampleLoadError::Reason::noFrames)
        {
            writeDiagnostic ("Unable to load sample: " + file.getFullPathName());
            throw;
        }

        writeDiagnostic ("Sample file too large, skipped: " + file.getFullPathName());
        return {};
    }
}

//==============================================================================
void SamplerLoader::prepareToPlay (double newSampleRate, int newBlockSize, int newNumChannels)
{
    // Held throughout, so a load finishing on another thread waits in handOver and then sees the
    // new settings.
    const juce::ScopedLock settings (settingsLock);
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    numChannels = newNumChannels;

    // Comes before voicesLock is taken, because it reaches the instrument, which must not be
    // called under that lock.
    sampler.setCurrentPlaybackSampleRate (sampleRate);

    const juce::ScopedLock sl (sampler.voicesLock);
    for (auto* voice : voiceList)
        prepareVoice (*voice, { sampleRate, blockSize, numChannels });
}

void SamplerLoader::rebuildVoiceEffects()
{
    if (! prepareVoiceEffects)
        return;

    const juce::ScopedLock settings (settingsLock);
    const juce::ScopedLock sl (sampler.voicesLock);

    // Runs the effects callback alone; prepareVoice would prepare the voices themselves again as
    // well.
    for (auto* voice : voiceList)
        prepareVoiceEffects (*voice, sampleRate, blockSize, numChannels);
}

// Stores the settings at once, so a load already running adopts them in handOver, while the
// preparation of the voices waits its turn on the loader thread.
void SamplerLoader::prepareToPlayThreaded (double newSampleRate, int newBlockSize, int newNumChannels)
{
    {
        const juce::ScopedLock settings (settingsLock);
        sampleRate = newSampleRate;
        blockSize = newBlockSize;
        numChannels = newNumChannels;
    }

    threadPool->addJob (new PrepareJob (*this), true);
}

// Index 0 sets the envelope of the sounds that follow the global one, index 1 the second envelope
// of each voice; any other index changes nothing. The values are not limited here, and they last
// until a load replaces the groups and voices.
void SamplerLoader::updateAdsr (float attack, float decay, float sustain, float release, int index)
{
    const ADSR::Parameters parameters { attack, decay, sustain, release };
    const juce::ScopedLock sl (sampler.voicesLock);

    if (index == 0)
    {
        for (auto& group : sampler.groups)
            for (auto& sound : group->sounds)
                if (sound->useGlobalAdsr)
                    sound->adsr = parameters;
    }
    else if (index == 1)
    {
        // The size test skips voices that have no second envelope.
        for (auto* voice : voiceList)
            if (voice->envelopes.size() > 1)
                voice->envelopes[1].setParameters (parameters);
    }
}
