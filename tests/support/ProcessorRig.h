#pragma once

#include "processor/PluginProcessor.h"

#include <vector>

namespace PlinkoraTest
{
/** A MIDI message at a position counted in host samples from the start of a render. */
struct TimedMidi
{
    int sample;
    juce::MidiMessage message;
};

/** Drives the processor the way a host does: prepared at 48 kHz for blocks
    of 512, parameters set through the parameter tree, audio rendered block by
    block with each MIDI event in its block. Runs on the calling thread. */
class ProcessorRig
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    explicit ProcessorRig (HalcyraAudioProcessor& processorToDrive);

    /** Sets a parameter to a plain value, as a host's automation would. */
    void setParameter (const juce::String& id, float plainValue);

    /** Processes empty blocks until instrument `index` is the one requested,
        its load has ended and the loader pool is idle. False at the limit. */
    bool waitForInstrument (int index, int timeLimitMs = 20000);

    /** Processes empty blocks until the loader pool is idle. False at the limit. */
    bool waitForLoaderIdle (int timeLimitMs = 20000);

    /** Renders numSamples (rounded up to whole blocks) and returns the stereo output. */
    juce::AudioBuffer<float> render (int numSamples, const std::vector<TimedMidi>& events = {});

private:
    bool processUntil (const std::function<bool()>& condition, int timeLimitMs);

    HalcyraAudioProcessor& processor;
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
};

/** What a render's output looks like: whether every sample is a finite
    number, its peak magnitude and its RMS level over both channels. */
struct OutputMeasure
{
    bool finite = true;
    float peak = 0.0f;
    float rms = 0.0f;
};

OutputMeasure measure (const juce::AudioBuffer<float>& output);
}
