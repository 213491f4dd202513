#pragma once

#include "sampler/MPESamplerVoice.h"
#include "support/TestHome.h"

#include <memory>

namespace PlinkoraTest
{
/** Builds Samples from exact content written as float WAV files into a
    temporary folder and read back through the framework's reader. */
class SampleMaker
{
public:
    std::unique_ptr<Sample> make (const juce::AudioBuffer<float>& content, double fileSampleRate,
                                  double rootFrequency = 440.0, float gain = 1.0f,
                                  int loopStart = 0, int loopEnd = 0, int loopFade = -1);

    const juce::File& getFolder() const noexcept { return folder.getFolder(); }

private:
    ScopedTempFolder folder;
    int count = 0;
};

/** A sound covering every note and velocity with an instant, full envelope
    (attack 0, decay 0, sustain 1) and the given release and loop mode. */
std::shared_ptr<MPESamplerSound> makeSound (int loopMode = MPESamplerSound::noLoop, float release = 1.0f);

/** A note on channel 2 with the given 14-bit strike velocity and total pitch bend. */
juce::MPENote makeNote (int noteNumber, int velocity14 = 16383, double pitchbendSemitones = 0.0, int channel = 2);

/** Renders numFrames frames of the voice into a fresh, cleared buffer. */
juce::AudioBuffer<float> renderVoice (MPESynthVoiceBase& voice, int numFrames, int numChannels = 2);
}
