#pragma once

#include <juce_core/juce_core.h>

#include "content/SampleDownloader.h"

#include <atomic>

/** The first look at the sample folder reads (and may create) files, so the
    audio thread queues it on the loader thread instead of doing it itself. */
class FolderCheckJob : public juce::ThreadPoolJob
{
public:
    explicit FolderCheckJob (SampleDownloader& d) : ThreadPoolJob ("Sample folder check"), downloader (d) {}

    JobStatus runJob() override
    {
        downloader.validateFiles (false);
        finished = true;
        return jobHasFinished;
    }

    /** True once the check has a result. */
    bool hasFinished() const noexcept { return finished.load(); }

private:
    SampleDownloader& downloader;
    std::atomic<bool> finished { false };
};
