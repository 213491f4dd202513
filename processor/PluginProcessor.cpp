#include "processor/PluginProcessor.h"
#include "processor/ParameterIds.h"
#include "ui/PluginEditor.h"

using namespace juce;

HalcyraAudioProcessor::HalcyraAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", AudioChannelSet::stereo(), true)),
      instrumentNames (getInstrumentNameList()),
      apvts (*this, nullptr, Identifier ("Plinkora"), createParameterLayout())
{
    for (size_t i = 0; i < ParameterIds::ids.size(); ++i)
    {
        cachedParameters[i] = apvts.getRawParameterValue (ParameterIds::ids[i]);
        jassert (cachedParameters[i] != nullptr);
    }

    randomiser = std::make_unique<RandomiseParameters> (apvts);
    randomiser->params = RandomiseParameters::createProcessorList();

    windowSize = 1000;

    const auto menu = createPresetMenu (&programNames);

    // Last: from here on the preset manager listens to every parameter.
    setup (apvts, "Plinkora", ".PlinkoraPreset", getParameters(), menu, programNames.size());
}

HalcyraAudioProcessor::~HalcyraAudioProcessor()
{
    // A running download uses the downloader and the overlay. It is stopped
    // before the message manager is locked, because it may be waiting for
    // that lock itself (it gives that wait up when asked to stop).
    contentDownload.stop();

    // From here on the message thread runs nothing while the overlay, the
    // timers and the preset combo box go.
    teardownLock.lockUnlessOnMessageThread();

    // The preset manager is a base and would outlive the tree it listens to;
    // this also releases the combo box it shares with the editors.
    detachFromParameters();

    // The job is deleted with this object: wait for a running check however
    // long it takes (a slow network drive), never a limited time.
    if (folderCheckJob != nullptr)
        samplerLoader.threadPool->removeJob (folderCheckJob.get(), true, -1);
}

//==============================================================================
const String HalcyraAudioProcessor::getName() const { return "Plinkora"; }

double HalcyraAudioProcessor::getTailLengthSeconds() const { return 0.0; }

bool HalcyraAudioProcessor::acceptsMidi() const { return true; }
bool HalcyraAudioProcessor::producesMidi() const { return false; }
bool HalcyraAudioProcessor::isMidiEffect() const { return false; }

AudioProcessorEditor* HalcyraAudioProcessor::createEditor()
{
    return new HalcyraAudioProcessorEditor (*this, apvts);
}

bool HalcyraAudioProcessor::hasEditor() const { return true; }

bool HalcyraAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == AudioChannelSet::stereo();
}

//==============================================================================
bool HalcyraAudioProcessor::startContentDownload (std::function<void()> onFailure)
{
    return contentDownload.start (contentUrl, std::move (onFailure));
}

bool HalcyraAudioProcessor::isContentDownloadRunning() const
{
    return contentDownload.isRunning();
}

void HalcyraAudioProcessor::setContentUrl (const String& url)
{
    contentUrl = url;
}

String HalcyraAudioProcessor::getContentUrl() const
{
    return contentUrl;
}

//==============================================================================
String HalcyraAudioProcessor::getBackgroundColour() const
{
    const SpinLock::ScopedLockType lock (backgroundColourLock);
    return backgroundColour;
}

void HalcyraAudioProcessor::setBackgroundColour (const String& themeName)
{
    const SpinLock::ScopedLockType lock (backgroundColourLock);
    backgroundColour = themeName;
}

//==============================================================================
AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalcyraAudioProcessor();
}
