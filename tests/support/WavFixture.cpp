#include "support/WavFixture.h"

namespace PlinkoraTest
{
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& content, double sampleRate, int bitsPerSample)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                         (unsigned int) content.getNumChannels(),
                                                                         bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns the stream now
    return writer->writeFromAudioSampleBuffer (content, 0, content.getNumSamples());
}

juce::AudioBuffer<float> makeRamp (int numChannels, int numFrames, float start, float step)
{
    juce::AudioBuffer<float> b (numChannels, numFrames);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numFrames; ++i)
            b.setSample (ch, i, start + (float) i * step);
    return b;
}

juce::AudioBuffer<float> makeImpulse (int numChannels, int numFrames, int position, float value)
{
    juce::AudioBuffer<float> b (numChannels, numFrames);
    b.clear();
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
