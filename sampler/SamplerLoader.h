#pragma once

#include "sampler/InstrumentDescription.h"
#include "sampler/MPESampler.h"
#include "sampler/MPESamplerVoice.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** Owns the sampler and loads instrument descriptions into it.

    A load reads every audio file of the instrument, so it runs on the
    loader's own one-thread pool; jobs run one at a time in the order they
    were queued. Changes to the sampler's voices, started notes, groups and
    voice limit are made under the sampler's voice lock, one step at a time,
    because notes from the on-screen keyboard may arrive while a load runs;
    files are read outside the lock.

    A load builds the new voices, prepares them at the current preparation and
    gives them their effects, all on the loader thread, then puts voices and
    groups in place of the old ones in one step; the old ones are deleted on
    the loader thread afterwards. The preparation settings are guarded by
    their own lock, which a preparation and that hand-over both hold, so a
    preparation that arrives while a load builds is applied to the new voices
    before they are handed over.

    Every problem with a description or its files is written to standard
    output as one diagnostic line. The one error that ends a load is
    "Unable to load sample", for an audio file that opens but holds no
    frames: the engine keeps the groups completed before it and the
    threaded load leaves its flag clear.
*/
class SamplerLoader
{
public:
    using SampleParams = InstrumentDescription::SampleParams;
    using DataParams = InstrumentDescription::DataParams;

    /** The sampler listens to the given instrument. */
    explicit SamplerLoader (juce::MPEInstrument& instrument);

    /** Shuts the pool down first: a queued load is dropped and a running one
        is waited for, so no job ever works on a destroyed loader. */
    ~SamplerLoader();

    /** Queues a load of the description on the loader thread and returns at
        once. When LoadFromFile returns, true or false, the job stores true
        into `loaded`; a load ended by "Unable to load sample" leaves it as
        it is. The caller clears the flag first. */
    void LoadFromFileThreaded (const juce::File& file, std::atomic<bool>& loaded);

    /** Loads the description and its audio files; true when it was loaded.
        A missing, unparsable or foreign file returns false and changes
        nothing; a description without SETTINGS or GROUPS returns false and
        leaves the engine empty. Throws SampleLoadError ("Unable to load
        sample") for an audio file without frames. */
    bool LoadFromFile (const juce::File& file);

    /** Stores the settings, sets the sampler's playback rate (which stops
        every voice without a tail) and prepares every voice, with new effects. */
    void prepareToPlay (double newSampleRate, int newBlockSize, int newNumChannels);

    /** Stores the settings at once and queues the preparation of the voices
        behind the loader's other jobs: for a preparation that arrives while
        the loader is busy, which must not touch voices that a load may be
        replacing. */
    void prepareToPlayThreaded (double newSampleRate, int newBlockSize, int newNumChannels);

    /** Gives a voice its per-voice effects for a preparation (sample rate,
        block size, channel count). Set once by the owner before the first load
        or preparation; called on the thread that loads or prepares, never on
        the audio thread. */
    std::function<void (MPESamplerVoice&, double, int, int)> prepareVoiceEffects;

    /** Gives every voice new effects through prepareVoiceEffects, at the
        current preparation, under the voice lock. */
    void rebuildVoiceEffects();

    /** Every sampler voice, in the sampler's order. The list and its
        pointers stay valid until the next load; the call allocates nothing,
        so the audio thread may make it every block. */
    const std::vector<MPESamplerVoice*>& getVoices() const noexcept { return voiceList; }

    /** Index 0: the envelope of every sound marked GlobalADSR. Index 1:
        envelope 1 (envelope B) of every voice. Other indices do nothing. */
    void updateAdsr (float attack, float decay, float sustain, float release, int index);

    static SampleParams getSampleParamsForElement (const juce::XmlElement* element, const SampleParams& inherited)
    {
        return InstrumentDescription::getSampleParamsForElement (element, inherited);
    }

    static DataParams getDataParamsForElement (const juce::XmlElement* element, const DataParams& inherited)
    {
        return InstrumentDescription::getDataParamsForElement (element, inherited);
    }

    /** The most memory the decoded samples of one instrument may take; a
        sample that would pass it is skipped with a diagnostic line. */
    static constexpr juce::int64 defaultMemoryBudget = (juce::int64) 1024 * 1024 * 1024;
    juce::int64 memoryBudget = defaultMemoryBudget;

    /** The sound ranges that a description's values are clamped to. */
    static constexpr double maxEnvelopeSeconds = 60.0;
    static constexpr float maxGain = 16.0f;     // +24 dB

    std::unique_ptr<juce::ThreadPool> threadPool;
    juce::CriticalSection settingsLock;         // guards the three settings below
    double sampleRate = 44100.0;
    int blockSize = 256;
    int numChannels = 2;
    MPESampler sampler;
    juce::File instrumentFolder;
    juce::AudioFormatManager formatManager;

private:
    class LoadJob;
    class PrepareJob;

    struct Preparation
    {
        double sampleRate;
        int blockSize, numChannels;

        bool operator== (const Preparation& other) const noexcept
        {
            return sampleRate == other.sampleRate && blockSize == other.blockSize && numChannels == other.numChannels;
        }
    };

    Preparation currentPreparation() const;
    void prepareVoice (MPESamplerVoice& voice, const Preparation& preparation);
    void handOver (juce::OwnedArray<MPESynthVoiceBase>& newVoices, const Preparation& builtFor,
                   std::vector<std::shared_ptr<MPESamplerGroup>>& newGroups, int numVoicesWanted);
    std::shared_ptr<MPESamplerGroup> makeGroup (const juce::XmlElement& groupElement,
                                                const SampleParams& inheritedSample,
                                                const DataParams& inheritedData);
    std::shared_ptr<MPESamplerSound> makeSound (const juce::XmlElement& sampleElement,
                                                const SampleParams& inheritedSample,
                                                const DataParams& inheritedData);
    std::unique_ptr<Sample> makeSample (const DataParams& data);

    juce::File descriptionFile;                 // the description being loaded
    juce::int64 bytesLoaded = 0;                // by the samples of the load so far

    /** The sampler voices, rebuilt under the voice lock whenever voices change. */
    std::vector<MPESamplerVoice*> voiceList;

    /** Load jobs made ahead, so that asking for a load on the audio thread
        allocates nothing while one of them is free. */
    std::array<std::unique_ptr<LoadJob>, 4> loadJobs;

    JUCE_DECLARE_NON_COPYABLE (SamplerLoader)
};
