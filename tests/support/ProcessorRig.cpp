/*
 * Runs a processor with a fixed rate and block size on the calling thread. Both waiting methods go
 * through processUntil(), which keeps feeding empty blocks while the loader works, and render()
 * then plays timed MIDI into one long buffer. One block and one MIDI buffer are reused throughout,
 * so they are cleared where old content would matter.
 */
#include "support/ProcessorRig.h"

#include <cmath>

namespace PlinkoraTest
{
ProcessorRig::ProcessorRig (HalcyraAudioProcessor& processorToDrive) : processor (processorToDrive)
{
    // Comes first, so that the processor's own getSampleRate() and getBlockSize() already give
    // these values inside prepareToPlay().
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

void ProcessorRig::setParameter (const juce::String& id, float plainValue)
{
    auto* parameter = processor.getParameterTree().getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

bool ProcessorRig::processUntil (const std::function<bool()>& condition, int timeLimitMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeLimitMs;

    for (;;)
    {
        // The processor may leave events in the buffer, and they would be played again in the next
        // block.
        midi.clear();
        processor.processBlock (block, midi);

        // Tested after the block and before the clock, so at least one block is processed even
        // with a limit of 0.
        if (condition())
            return true;

        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (1);
    }
}

bool ProcessorRig::waitForInstrument (int index, int timeLimitMs)
{
    return processUntil ([this, index]
                         {
                             return processor.currentInstrument == index
                                 && processor.instrumentLoaded.load()
                                 && processor.samplerLoader.threadPool->getNumJobs() == 0;
                         },
                         timeLimitMs);
}

bool ProcessorRig::waitForLoaderIdle (int timeLimitMs)
{
    return processUntil ([this] { return processor.samplerLoader.threadPool->getNumJobs() == 0; }, timeLimitMs);
}

juce::AudioBuffer<float> ProcessorRig::render (int numSamples, const std::vector<TimedMidi>& events)
{
    // Rounds up to whole blocks: 1000 samples give (1000 + 511) / 512 = 2 blocks, so 1024 samples
    // come back.
    const int numBlocks = (numSamples + blockSize - 1) / blockSize;
    juce::AudioBuffer<float> output (2, numBlocks * blockSize);

    for (int b = 0; b < numBlocks; ++b)
    {
        const int start = b * blockSize;

        midi.clear();
        // Each block takes the events from its start up to, but not including, its end. An event
        // at 600 lands in the second block at 600 - 512 = 88; one beyond the last block is not
        // sent.
        for (const auto& event : events)
            if (event.sample >= start && event.sample < start + blockSize)
                midi.addEvent (event.message, event.sample - start);

        block.clear();
        processor.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, blockSize);
    }

    return output;
}

OutputMeasure measure (const juce::AudioBuffer<float>& output)
{
    OutputMeasure m;
    double sumOfSquares = 0.0;
    const auto numValues = (double) output.getNumChannels() * output.getNumSamples();

    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const float x = output.getSample (ch, i);

            // One NaN would spoil the whole sum, so such values only clear the flag. They still
            // count in numValues.
            if (! std::isfinite (x))
            {
                m.finite = false;
                continue;
            }

            m.peak = juce::jmax (m.peak, std::abs (x));
            sumOfSquares += (double) x * x;
        }

    m.rms = numValues > 0 ? (float) std::sqrt (sumOfSquares / numValues) : 0.0f;
    return m;
}
}
