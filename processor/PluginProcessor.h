#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_dsp/juce_dsp.h>

#include "content/ContentDownloadThread.h"
#include "content/DownloadProgress.h"
#include "content/SampleDownloader.h"
#include "dsp/Ondara.h"
#include "presets/RandomiseParameters.h"
#include "presets/SorvanePresets.h"
#include "processor/FolderCheckJob.h"
#include "processor/ModulationSources.h"
#include "processor/ParameterIds.h"
#include "processor/PendingNoteOffs.h"
#include "processor/TeardownLock.h"
#include "processor/TempoSync.h"
#include "sampler/SamplerLoader.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** The host-facing audio processor of Plinkora.

    Hosts reach it only through the framework's AudioProcessor interface. It owns
    the 58 parameters in one parameter tree of type "Plinkora", the sampler and
    its loader, the global effects, the two LFOs and the per-voice filters, and it
    is its own preset manager.

    Voices and effects run at twice the host rate; a 2x oversampler brings the
    result back down.
*/
class HalcyraAudioProcessor : public juce::AudioProcessor,
                              public SorvanePresets
{
public:
    HalcyraAudioProcessor();
    ~HalcyraAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;

    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Preset loading and saving on this processor's own parameter tree. */
    void loadPreset (const juce::String& presetName, bool isUserPreset) override;
    void savePreset (juce::Component& parent) override;

    /** The fixed part of the preset menu: "Init" (id 1), then the groups
        "Instruments" (ids 2 to 10) and "Factory" (ids 11 to 21). Every name
        added is also appended to `names` when given. */
    static juce::PopupMenu createPresetMenu (juce::StringArray* names = nullptr);

    //==============================================================================
    /** The nine instrument names, in the order of the `inst` choice. */
    static juce::StringArray getInstrumentNameList();

    /** Builds the 58 parameters in host order. */
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The text shown for an envelope time of v seconds ("250ms", "1.00s"). */
    static juce::String timeToText (float seconds, int maximumLength);

    /** Duration in milliseconds of a sync value at a tempo. */
    static double calculateSyncTime (double bpm, float index) { return TempoSync::calculateSyncTime (bpm, index); }

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return apvts; }

    /** The modulation source that a slot with source index `index` (a
        ModulationSources::Index) reads: the LFOs, or the voice's envelopes and
        per-note sources; nothing for "Off" or an index outside the list.
        Without a voice, the first voice of the block is used. */
    std::shared_ptr<Ondara::ModulationSource<float>> getModSource (int index, MPESamplerVoice* voice);

    /** Gives every voice its own low-pass filter when forced or when the voice
        set has changed, then feeds the filters from cutoff and resonance. */
    void setupFilters (bool force);

    //==============================================================================
    /** Starts the download of the sample content on a thread of its own,
        unless one is running (then it returns false and does nothing): the
        archive is fetched from the content address and unpacked, then the
        sample folder is checked again against its manifest. When the download
        or that check fails, onFailure is posted to the message thread. The
        processor stops a running download before it is destroyed, and then
        posts nothing. Message thread. */
    bool startContentDownload (std::function<void()> onFailure);

    /** True while a download started here runs. */
    bool isContentDownloadRunning() const;

    /** The archive's address: the build's content address unless replaced
        (a test serves the content from a local server). Message thread. */
    void setContentUrl (const juce::String& url);
    juce::String getContentUrl() const;

    /** The theme name, from any thread. */
    juce::String getBackgroundColour() const;
    void setBackgroundColour (const juce::String& themeName);

    //==============================================================================
private:
    TeardownLock teardownLock; // first member, so that it is released last

public:
    juce::MPEInstrument mpeInstrument;

    std::atomic<int> windowSize { 0 };

    // Display values: the modulated value of each target in its parameter's
    // unit, and the output levels in dB; written by the audio thread.
    std::atomic<float> cutoffDisplay { 0.0f }, resDisplay { 0.0f }, driveDisplay { 0.0f },
                       offsetDisplay { 0.0f }, sRateDisplay { 0.0f }, bitsDisplay { 0.0f },
                       sizeDisplay { 0.0f }, mixDisplay { 0.0f },
                       levelLeft { 0.0f }, levelRight { 0.0f };

    juce::StringArray programNames;
    std::atomic<bool> firstLoad { true };

private:
    // Held by a host restore and by the first preparation's Init load, so
    // that a restore is never overwritten by that Init.
    juce::CriticalSection firstLoadLock;

public:
    std::unique_ptr<RandomiseParameters> randomiser;

private:
    juce::String backgroundColour { "blueprint" };
    mutable juce::SpinLock backgroundColourLock;

public:
    juce::StringArray instrumentNames;

    DownloadProgress downloadProgress;
    SampleDownloader sampleDownloader { "Plinkora" };

private:
    juce::String contentUrl { SampleDownloader::defaultContentUrl };
    ContentDownloadThread contentDownload { sampleDownloader, downloadProgress };

public:

    juce::int16 currentInstrument = 9;
    std::atomic<bool> instrumentLoaded { true };

    std::vector<std::shared_ptr<Ondara::StateVariableFilter<float>>> voiceFilters;

    Ondara::Drive<float> drive;
    Ondara::Decimation<float> decimation;
    Ondara::Bitcrush<float> bitcrush;
    Ondara::Reverb<float> reverb;

    SamplerLoader samplerLoader { mpeInstrument };

    juce::dsp::Gain<float> outputGain;
    double oversampledRate = 44100.0;
    int oversampledBlockSize = 1;

    juce::AudioProcessorValueTreeState apvts;

private:
    /** Renders one block no longer than the prepared block size, starting
        `offsetInHostBlock` samples into the host's block. */
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int offsetInHostBlock);

    /** Queues the load of instrument i's description ("<name>.xml"). */
    void requestInstrument (int index);

    /** Feeds a modulated parameter its value and its two slots; `firstAmount`
        is the index of the target's first amount parameter. */
    void feedModulatedParameter (Ondara::ModulationParameter<float>& target, float value,
                                 int firstAmount, MPESamplerVoice* voice);

    void feedLfos (int numRenderSamples);
    void runEffectChain (int numRenderSamples);
    void followOutputLevel (const juce::AudioBuffer<float>& buffer);

    float raw (int index) const noexcept { return cachedParameters[(size_t) index]->load (std::memory_order_relaxed); }

    // Raw parameter values, in host order (ParameterIds::Index).
    std::array<std::atomic<float>*, ParameterIds::count> cachedParameters {};

    juce::AudioBuffer<float> renderBuffer;
    Ondara::AudioBufferInfo<float> chainView;           // the effect chain's view of the render buffer
    int oversamplingFactor = 1;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    std::shared_ptr<Ondara::WaveModulator<float>> lfoA, lfoB;
    juce::dsp::BallisticsFilter<float> levelFollower;
    juce::dsp::FirstOrderTPTFilter<float> lfoSmoother;

    TempoSync transport;

    // Work of the render road that has to happen off the audio thread.
    std::unique_ptr<FolderCheckJob> folderCheckJob;
    bool folderCheckQueued = false;                      // audio thread only

    juce::MidiBuffer scaledMidi, chunkMidi;
    PendingNoteOffs pendingNoteOffs;
    MPESamplerVoice* firstVoice = nullptr;              // of the current block
    std::array<juce::File, 9> instrumentFiles;          // "<name>.xml" in the sample folder, by index
    bool transportFollowed = false;                     // in the current host block
    int preparedBlockSize = 0;
    double hostSampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraAudioProcessor)
};
