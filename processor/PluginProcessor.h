#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "presets/SorvanePresets.h"

/** The host-facing audio processor of Plinkora.

    Hosts reach it only through the framework's AudioProcessor interface. It owns
    the 58 parameters in one parameter tree of type "Plinkora", and it is its own
    preset manager.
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
        "Instruments" (ids 2 to 10) and "Factory" (ids 11 to 21). */
    static juce::PopupMenu createPresetMenu();

    //==============================================================================
    /** The nine instrument names, in the order of the `inst` choice. */
    static juce::StringArray getInstrumentNameList();

    /** Builds the 58 parameters in host order. */
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The text shown for an envelope time of v seconds ("250ms", "1.00s"). */
    static juce::String timeToText (float seconds, int maximumLength);

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }

    /** The largest block that the render road was prepared for. */
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

private:
    /** Renders one block no longer than the prepared block size. */
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    juce::StringArray instrumentNames;
    juce::AudioProcessorValueTreeState parameters;

    int preparedBlockSize = 0;
    juce::MidiBuffer chunkMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraAudioProcessor)
};
