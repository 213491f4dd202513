/*
 * Builds sampler parts from known input, so that a voice can be rendered alone and its output
 * compared with exact expectations.
 */
#include "support/SamplerFixture.h"
#include "support/WavFixture.h"

namespace PlinkoraTest
{
std::unique_ptr<Sample> SampleMaker::make (const juce::AudioBuffer<float>& content, double fileSampleRate,
                                           double rootFrequency, float gain, int loopStart, int loopEnd, int loopFade)
{
    // The running number gives each call a file of its own (sample1.wav, sample2.wav), so an
    // earlier sample's file is not overwritten.
    const auto file = folder.getChildFile ("sample" + juce::String (++count) + ".wav");

    if (! writeWav (file, content, fileSampleRate))
        return {};

    auto reader = openAudioFile (file);

    if (reader == nullptr)
        return {};

    return std::make_unique<Sample> (*reader, rootFrequency, gain, loopStart, loopEnd, loopFade);
}

std::shared_ptr<MPESamplerSound> makeSound (int loopMode, float release)
{
    auto sound = std::make_shared<MPESamplerSound>();
    sound->adsr = { 0.0f, 0.0f, 1.0f, release };
    sound->loopMode = loopMode;
    sound->sequenceMode = MPESamplerSound::roundRobin;
    sound->minNote = 0;
    // One above the highest MIDI note, 127, which is therefore covered whether the bound is
    // inclusive or not.
    sound->maxNote = 128;
    sound->minVelocity = 0.0f;
    sound->maxVelocity = 1.0f;
    return sound;
}

juce::MPENote makeNote (int noteNumber, int velocity14, double pitchbendSemitones, int channel)
{
    juce::MPENote note (channel, noteNumber, juce::MPEValue::from14BitInt (velocity14),
                        juce::MPEValue::centreValue(), juce::MPEValue::centreValue(), juce::MPEValue::centreValue());
    // Set directly, since no MPEInstrument is involved here that would work out the total from the
    // note's and the zone's bend.
    note.totalPitchbendInSemitones = pitchbendSemitones;
    return note;
}

juce::AudioBuffer<float> renderVoice (MPESynthVoiceBase& voice, int numFrames, int numChannels)
{
    juce::AudioBuffer<float> out (numChannels, numFrames);
    // A new AudioBuffer holds undefined samples, and synthesiser voices conventionally add to what
    // is there.
    out.clear();
    voice.renderNextBlock (out, 0, numFrames);
    return out;
}
}
