#pragma once

#include "processor/PluginProcessor.h"
#include "support/InstrumentFixture.h"
#include "support/TestHome.h"

#include <memory>

namespace PlinkoraTest
{
/** A processor with a sample folder of its own, for tests that play it.

    The home folder is fresh, so the processor's sample folder is empty (and
    invalid) until a test writes instruments into `folder` and a manifest. */
class PlayingProcessor
{
public:
    PlayingProcessor();
    ~PlayingProcessor();

    /** Writes the standard test instrument under the given description names
        (all sharing one audio file), then the manifest. */
    void writeInstruments (const juce::StringArray& descriptionNames);

    /** Prepares the processor as a host does. */
    void prepare (double sampleRate, int blockSize);

    /** Sets a parameter to a plain value, as the host would. */
    void set (const juce::String& parameterId, float value);
    float get (const juce::String& parameterId) const;

    /** One host block of `numSamples` (the prepared block size by default). */
    juce::AudioBuffer<float> render (const juce::MidiBuffer& midi = {}, int numSamples = -1);
    juce::AudioBuffer<float> render (std::initializer_list<std::pair<juce::MidiMessage, int>> events, int numSamples = -1);

    /** Renders silent blocks until the instrument of `inst` has been asked
        for, has loaded and the loader is idle, so that the next block plays.
        False when that does not happen within the time limit. */
    bool renderUntilLoaded (int timeLimitMs = 5000);

    /** The usual start of a test: the test instrument as "Typewriter.xml",
        the processor prepared, and rendered until that instrument plays. */
    bool startPlayingTypewriter (double sampleRate, int blockSize);

    /** Waits, without rendering, until the loader pool holds no job. */
    bool waitForLoader (int timeLimitMs = 5000);

    ScopedTestHome home;
    std::unique_ptr<HalcyraAudioProcessor> processor;
    std::unique_ptr<InstrumentFolder> folder;
    int blockSize = 0;
};

/** The largest absolute sample of the buffer (read directly, so that it does
    not depend on the buffer's "is clear" flag). */
float peak (const juce::AudioBuffer<float>& buffer, int start = 0, int numSamples = -1);

/** The index of the first sample that is not exactly 0 on any channel, or -1. */
int firstNonZeroSample (const juce::AudioBuffer<float>& buffer);

/** Keeps the loader's one thread busy, standing in for a long instrument load,
    until released (or destroyed). */
class LoaderGate
{
public:
    explicit LoaderGate (juce::ThreadPool& pool);
    ~LoaderGate();

    /** Lets the job finish and waits until it has left the pool. */
    void release();

private:
    struct Job;
    juce::ThreadPool& pool;
    std::unique_ptr<Job> job;
};
}
