/*
 * Writes small audio files and reads them back, and computes simple test signals for them.
 * writeWav() goes through JUCE's writer and yields a consistent file, whereas
 * writeWavHeaderClaiming() writes the header by hand, so that its stated data length can differ
 * from the bytes that follow.
 */
#include "support/WavFixture.h"

namespace PlinkoraTest
{
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& content, double sampleRate, int bitsPerSample)
{
    file.getParentDirectory().createDirectory();
    // JUCE's file output stream appends to an existing file, so an old one has to go first.
    file.deleteFile();

    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                         (unsigned int) content.getNumChannels(),
                                                                         bitsPerSample, {}, 0));
    // When no writer can be made, for example for an unsupported bit depth, `stream` still owns
    // the stream and frees it on return.
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns the stream now
    // The writer completes the header when it is destroyed, so the file is ready to read once this
    // function has returned.
    return writer->writeFromAudioSampleBuffer (content, 0, content.getNumSamples());
}

juce::AudioBuffer<float> makeRamp (int numChannels, int numFrames, float start, float step)
{
    juce::AudioBuffer<float> b (numChannels, numFrames);
    // Each value comes from its index, so rounding errors do not add up: start 0 and step 0.25
    // give 0, 0.25, 0.5.
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numFrames; ++i)
            b.setSample (ch, i, start + (float) i * step);
    return b;
}

juce::AudioBuffer<float> makeImpulse (int numChannels, int numFrames, int position, float value)
{
    juce::AudioBuffer<float> b (numChannels, numFrames);
    b.clear();
    // A position outside the buffer leaves it silent.
    for (int ch = 0; ch < numChannels; ++ch)
        if (position >= 0 && position < numFrames)
            b.setSample (ch, position, value);
    return b;
}

juce::AudioBuffer<float> makeSine (int numChannels, int numFrames, double frequency, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> b (numChannels, numFrames);
    for (int i = 0; i < numFrames; ++i)
    {
        const auto v = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
        for (int ch = 0; ch < numChannels; ++ch)
            b.setSample (ch, i, v);
    }
    return b;
}
}

namespace PlinkoraTest
{
bool writeWavHeaderClaiming (const juce::File& file, int numChannels, int bitsPerSample, int sampleRate,
                             juce::uint32 claimedDataBytes, int actualDataBytes)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;

    // Bytes per frame: 2 channels of 16 bits give 4.
    const auto blockAlign = numChannels * bitsPerSample / 8;

    out.write ("RIFF", 4);
    // The RIFF size counts everything after itself: 4 bytes for "WAVE", 24 for the format chunk, 8
    // for the data chunk's header and the data. The sum is made in 64 bits and capped, since a
    // claim close to 4 GiB would otherwise wrap to a small number.
    out.writeInt ((int) (juce::uint32) juce::jmin ((juce::uint64) 0xffffffffu, (juce::uint64) claimedDataBytes + 36));
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);                              // PCM
    out.writeShort ((short) numChannels);
    out.writeInt (sampleRate);
    out.writeInt (sampleRate * blockAlign);
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bitsPerSample);
    out.write ("data", 4);
    out.writeInt ((int) claimedDataBytes);
    out.writeRepeatedByte (0, (size_t) actualDataBytes);
    out.flush();
    return out.getStatus().wasOk();
}

std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // Null when none of the registered formats can read the file, so callers have to check.
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}
}
