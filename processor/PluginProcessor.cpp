#include "processor/PluginProcessor.h"
#include "ui/PluginEditor.h"

using namespace juce;

HalcyraAudioProcessor::HalcyraAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", AudioChannelSet::stereo(), true)),
      instrumentNames (getInstrumentNameList()),
      parameters (*this, nullptr, Identifier ("Plinkora"), createParameterLayout())
{
    // Last: from here on the preset manager listens to every parameter.
    setup (parameters, "Plinkora", ".PlinkoraPreset", getParameters(), createPresetMenu(), 21);
}

HalcyraAudioProcessor::~HalcyraAudioProcessor() = default;

//==============================================================================
const String HalcyraAudioProcessor::getName() const { return "Plinkora"; }

void HalcyraAudioProcessor::prepareToPlay (double /*sampleRate*/, int samplesPerBlock)
{
    preparedBlockSize = jmax (1, samplesPerBlock);
    chunkMidi.ensureSize (4096);
}

void HalcyraAudioProcessor::releaseResources() {}

void HalcyraAudioProcessor::processBlock (AudioBuffer<float>& buffer, MidiBuffer& midi)
{
    ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();

    // Some wrappers hand over blocks longer than the prepared maximum; render
    // those in pieces so that no internal buffer is ever overrun.
    if (preparedBlockSize <= 0 || numSamples <= preparedBlockSize)
    {
        renderBlock (buffer, midi);
        return;
    }

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int length = jmin (preparedBlockSize, numSamples - start);
        AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

        chunkMidi.clear();
        for (const auto metadata : midi)
            if (metadata.samplePosition >= start && metadata.samplePosition < start + length)
                chunkMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition - start);

        renderBlock (chunk, chunkMidi);
    }

    midi.clear();
}

void HalcyraAudioProcessor::renderBlock (AudioBuffer<float>& buffer, MidiBuffer& /*midi*/)
{
    buffer.clear();
}

double HalcyraAudioProcessor::getTailLengthSeconds() const { return 0.0; }

bool HalcyraAudioProcessor::acceptsMidi() const { return true; }
bool HalcyraAudioProcessor::producesMidi() const { return false; }
bool HalcyraAudioProcessor::isMidiEffect() const { return false; }

AudioProcessorEditor* HalcyraAudioProcessor::createEditor()
{
    return new HalcyraAudioProcessorEditor (*this, parameters);
}

bool HalcyraAudioProcessor::hasEditor() const { return true; }

//==============================================================================
int HalcyraAudioProcessor::getNumPrograms() { return 1; }
int HalcyraAudioProcessor::getCurrentProgram() { return 0; }
void HalcyraAudioProcessor::setCurrentProgram (int) {}
const String HalcyraAudioProcessor::getProgramName (int) { return {}; }
void HalcyraAudioProcessor::changeProgramName (int, const String&) {}

void HalcyraAudioProcessor::getStateInformation (MemoryBlock&) {}
void HalcyraAudioProcessor::setStateInformation (const void*, int) {}

//==============================================================================
bool HalcyraAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == AudioChannelSet::stereo();
}

//==============================================================================
AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalcyraAudioProcessor();
}
