#include "sampler/SamplerLoader.h"

#include "sampler/FileAudioFormatReaderFactory.h"

#include <cmath>
#include <iostream>

namespace
{
    /** One line of standard output for the content author or the support desk. */
    void writeDiagnostic (const juce::String& line)
    {
        std::cout << line << std::endl;
    }

    /** A description's value limited to its sound range: a value outside it
        (or not a number) is replaced, with a diagnostic line naming the file. */
    template <typename Value>
    Value clampToRange (Value value, Value minimum, Value maximum, Value fallback,
                        const char* attribute, const juce::File& description)
    {
        const auto limited = std::isnan ((double) value) ? fallback : juce::jlimit (minimum, maximum, value);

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
    LoadJob (SamplerLoader& l, const juce::File& f, std::atomic<bool>& flag)
        : juce::ThreadPoolJob ("Load instrument"), loader (l), file (f), loaded (flag) {}

    JobStatus runJob() override
    {
        try
        {
            loader.LoadFromFile (file);
            loaded.store (true);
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
        return jobHasFinished;
    }

private:
    SamplerLoader& loader;
    const juce::File file;
    std::atomic<bool>& loaded;
};

//==============================================================================
SamplerLoader::SamplerLoader (juce::MPEInstrument& instrument)
    : threadPool (std::make_unique<juce::ThreadPool> (1)),
      sampler (instrument)
{
    formatManager.registerBasicFormats();
}

SamplerLoader::~SamplerLoader()
{
    // Drop queued loads, wait for a running one, then stop the thread, all
    // before the sampler and the format manager go.
    threadPool->removeAllJobs (false, -1);
    threadPool.reset();
}

void SamplerLoader::LoadFromFileThreaded (const juce::File& file, std::atomic<bool>& loaded)
{
    threadPool->addJob (new LoadJob (*this, file, loaded), true);
}

//==============================================================================
bool SamplerLoader::LoadFromFile (const juce::File& file)
{
    namespace ID = InstrumentDescription;

    instrumentFolder = file.getParentDirectory();
    descriptionFile = file;
    bytesLoaded = 0;

    std::unique_ptr<juce::XmlElement> patch;
    if (file.existsAsFile())
        patch = juce::XmlDocument::parse (file);

    if (patch == nullptr)
    {
        writeDiagnostic ("Could not read instrument description: " + file.getFullPathName());
        return false;
    }

    if (! ID::isDescriptionRoot (*patch))
    {
        writeDiagnostic ("Not an instrument description (no PATCH root): " + file.getFullPathName());
        return false;
    }

    clearEngine();

    // Lower zone of 15 member channels, 48 semitones per-note bend, 2 on the
    // master channel. Called outside the voice lock: the instrument calls
    // back into the sampler under its own lock.
    juce::MPEZoneLayout layout;
    layout.setLowerZone (15, 48, 2);
    sampler.setZoneLayout (layout);

    const auto* settings = ID::findChild (*patch, "SETTINGS");
    const auto* groups = ID::findChild (*patch, "GROUPS");
    if (settings == nullptr || groups == nullptr)
    {
        writeDiagnostic ("Instrument description without " + juce::String (settings == nullptr ? "SETTINGS" : "GROUPS")
                         + ": " + file.getFullPathName());
        return false;
    }

    const auto groupsData = getDataParamsForElement (groups, {});
    const auto groupsSample = getSampleParamsForElement (groups, {});

    const auto voiceSettings = ID::getVoiceSettings (settings);
    addVoices (voiceSettings.numVoices);

    sampler.shouldStealVoices.store (voiceSettings.voiceStealingEnabled);
    {
        const juce::ScopedLock sl (sampler.voicesLock);
        sampler.maxVoices = juce::jmin (voiceSettings.numVoices, sampler.getNumVoices());
    }

    for (const auto* groupElement : ID::findChildren (*groups, "GROUP"))
    {
        auto group = makeGroup (*groupElement, groupsSample, groupsData);

        const juce::ScopedLock sl (sampler.voicesLock);
        sampler.groups.push_back (std::move (group));
    }

    prepareToPlay (sampleRate, blockSize, numChannels);
    return true;
}

void SamplerLoader::clearEngine()
{
    const juce::ScopedLock sl (sampler.voicesLock);
    sampler.startedNotes.clear();
    voiceList.clear();
    sampler.clearVoices();
    sampler.groups.clear();
}

void SamplerLoader::addVoices (int count)
{
    for (int i = 0; i < count; ++i)
        sampler.addVoice (new MPESamplerVoice (sampleRate, blockSize, numChannels));

    const juce::ScopedLock sl (sampler.voicesLock);
    voiceList.clear();
    for (int i = 0; i < sampler.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<MPESamplerVoice*> (sampler.getVoice (i)))
            voiceList.push_back (voice);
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

    for (const auto* dataElement : ID::findChildren (sampleElement, "DATA"))
        if (auto sample = makeSample (getDataParamsForElement (dataElement, soundData)))
            sound->samples.push_back (std::move (sample));

    return sound;
}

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

    auto reader = FileAudioFormatReaderFactory (file).make (formatManager);
    if (reader == nullptr)
    {
        writeDiagnostic ("Not a readable audio file: " + file.getFullPathName());
        return {};
    }

    const auto bytesNeeded = Sample::bytesNeededFor (*reader);
    if (bytesNeeded > memoryBudget - bytesLoaded)
    {
        writeDiagnostic ("Instrument memory budget of " + juce::String (memoryBudget / (1024 * 1024))
                         + " MB exceeded, sample skipped: " + file.getFullPathName());
        return {};
    }

    const auto gain = clampToRange (data.gain, 0.0f, maxGain, 1.0f, "Gain", descriptionFile);

    try
    {
        auto sample = std::make_unique<Sample> (*reader, InstrumentDescription::rootFrequencyFor (data), gain,
                                                data.loopStart, data.loopEnd, data.loopFade);

        if (sample->length < sample->claimedLength)
            writeDiagnostic ("Sample file holds " + juce::String (sample->length) + " of the "
                             + juce::String (sample->claimedLength) + " frames its header claims: " + file.getFullPathName());

        bytesLoaded += sample->buffer.getNumChannels() * (juce::int64) sample->buffer.getNumSamples() * (juce::int64) sizeof (float);
        return sample;
    }
    catch (const SampleLoadError& e)
    {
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
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    numChannels = newNumChannels;

    sampler.setCurrentPlaybackSampleRate (sampleRate);

    const juce::ScopedLock sl (sampler.voicesLock);
    for (auto* voice : voiceList)
        voice->prepareToPlay (sampleRate, blockSize, numChannels);
}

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
        for (auto* voice : voiceList)
            if (voice->envelopes.size() > 1)
                voice->envelopes[1].setParameters (parameters);
    }
}
