#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace PlinkoraTest
{
/** Writes the buffer as a WAV file (32-bit float by default, so the content
    reads back exactly). Returns false when the file cannot be written. */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& content,
               double sampleRate, int bitsPerSample = 32);

/** A buffer of the given channel count whose frame i holds start + i * step. */
juce::AudioBuffer<float> makeRamp (int numChannels, int numFrames, float start = 0.0f, float step = 1.0f / 1024.0f);

/** A buffer that is silent except for `value` at frame `position`. */
juce::AudioBuffer<float> makeImpulse (int numChannels, int numFrames, int position, float value = 1.0f);

/** A sine of the given frequency and amplitude. */
juce::AudioBuffer<float> makeSine (int numChannels, int numFrames, double frequency, double sampleRate, float amplitude = 0.5f);
}

namespace PlinkoraTest
{
/** Writes a PCM WAV header whose data chunk claims `claimedDataBytes`, followed
    by only `actualDataBytes` zero bytes: a file whose header promises far more
    audio than it holds. */
bool writeWavHeaderClaiming (const juce::File& file, int numChannels, int bitsPerSample, int sampleRate,
                             juce::uint32 claimedDataBytes, int actualDataBytes = 16);

/** Opens an audio file with the framework's basic formats; nullptr when none opens it. */
std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file);
}
