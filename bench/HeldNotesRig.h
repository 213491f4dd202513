#pragma once

#include "processor/PluginProcessor.h"
#include "support/TestHome.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace PlinkoraBench
{
/** A processor in a home folder of its own, as a host drives it for the
    render-road benchmarks: the owner writes a sample folder, then start()
    prepares, loads a preset, waits for the instrument and holds notes. */
struct HeldNotesRig
{
    HeldNotesRig (double rate, int blockSize)
        : processor (std::make_unique<HalcyraAudioProcessor>()),
          buffer (2, blockSize),
          sampleRate (rate),
          blockLength (blockSize)
    {
    }

    ~HeldNotesRig() { processor.reset(); }

    /** Prepares the processor, loads the preset, sets the given parameters
        (in their own units), renders until the instrument has loaded, then
        holds `numNotes` notes — keys 30 upward at velocity 100, each on the
        next member channel of the lower zone — and renders 20 blocks, past the
        attack and every parameter ramp. */
    void start (const juce::String& preset, int numNotes,
                std::initializer_list<std::pair<const char*, float>> parameters = {})
    {
        processor->setRateAndBufferSizeDetails (sampleRate, blockLength);
        processor->prepareToPlay (sampleRate, blockLength);
        processor->loadPreset (preset, false);

        for (const auto& [id, value] : parameters)
        {
            auto* parameter = processor->apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        loaded = renderUntilLoaded();

        midi.clear();
        for (int i = 0; i < numNotes; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (2 + i % 15, 30 + i, (juce::uint8) 100), 0);
        processor->processBlock (buffer, midi);
        midi.clear();

        for (int i = 0; i < 20; ++i)
            processor->processBlock (buffer, midi);

        for (auto* voice : processor->samplerLoader.getVoices())
            activeVoices += voice->isActive() ? 1 : 0;
    }

    bool renderUntilLoaded()
    {
        for (int i = 0; i < 10000; ++i)
        {
            processor->processBlock (buffer, midi);

            const bool requested = (int) processor->currentInstrument
                                   == (int) processor->apvts.getRawParameterValue ("inst")->load();
            if (requested && processor->instrumentLoaded.load() && processor->samplerLoader.threadPool->getNumJobs() == 0)
                return true;

            juce::Thread::sleep (1);
        }
        return false;
    }

    PlinkoraTest::ScopedTestHome home; // before the processor, which reads HOME
    std::unique_ptr<HalcyraAudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double sampleRate;
    int blockLength;
    bool loaded = false;
    int activeVoices = 0;
};
}
