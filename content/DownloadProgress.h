#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The overlay that covers the editor while the sample content downloads: it
    dims the editor and shows a panel with "Downloading", a progress bar and
    the downloaded and total megabytes with the percentage.

    It is also the download task's listener. The task reports from its own
    thread; every report is handed to the message thread, which alone reads
    and writes the overlay's figures.
*/
class DownloadProgress : public juce::Component,
                         public juce::URL::DownloadTaskListener
{
public:
    DownloadProgress();
    ~DownloadProgress() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Hides the overlay on the message thread, whatever success says. */
    void finished (juce::URL::DownloadTask*, bool success) override;

    /** Hands the counts to setProgress on the message thread and repaints. */
    void progress (juce::URL::DownloadTask*, juce::int64 bytesDownloaded, juce::int64 totalLength) override;

    /** Stores the filled fraction and the figures. A total of 0, or one that
        stems from the task's -1 for "no length sent", counts as unknown: the
        bar stays empty, the total reads "?" and no percentage is shown. The
        fraction is kept within 0..1. Message thread only. */
    void setProgress (juce::uint64 downloaded, juce::uint64 total);

    /** The figures as drawn below the bar, e.g. "12.34/56.78MB\n21.73%". */
    juce::String getFiguresText() const;

    /** The filled part of the bar, 0..1. */
    float getFraction() const noexcept { return fraction; }

private:
    int margin = 20;
    juce::String downloadedText { "0" };
    juce::String totalText { "0" };
    float fraction = 0.0f;
    juce::String percentText; // empty until a percentage is known
    juce::Rectangle<int> barArea;

    // Copied by the reports from the task's thread; see the constructor.
    const SafePointer<DownloadProgress> safeThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadProgress)
};
