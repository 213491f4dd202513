// Temporary: the content download task, until the processor's own version is merged.
#include "processor/PluginProcessor.h"

bool HalcyraAudioProcessor::startContentDownload (std::function<void()> onFailure)
{
    // The exchange sets the flag and returns its old value in one step, so two simultaneous
    // callers cannot both get past here.
    if (contentDownloadRunning.exchange (true))
        return false;

    const auto launched = juce::Thread::launch ([this, onFailure]
    {
        const auto ok = sampleDownloader.downloadFiles (SampleDownloader::defaultContentUrl, downloadProgress)
                        && sampleDownloader.validateFiles (true);
        // Cleared before the failure is posted, so that onFailure already finds the download
        // ended.
        contentDownloadRunning = false;
        if (! ok)
            juce::MessageManager::callAsync (onFailure);
    });

    // Without a thread the lambda never runs, so the flag has to be cleared here or every later
    // call would be refused.
    if (! launched)
        contentDownloadRunning = false;
    return launched;
}

bool HalcyraAudioProcessor::isContentDownloadRunning() const { return contentDownloadRunning; }
