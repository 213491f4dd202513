#include "sampler/Sample.h"

#include <limits>
#include <new>

Sample::Sample (juce::AudioFormatReader& reader, double rootFrequencyToUse, float gainToUse,
                int givenLoopStart, int givenLoopEnd, int givenLoopFade)
    : fileSampleRate (reader.sampleRate),
      rootFrequency (rootFrequencyToUse),
      gain (gainToUse)
{
    const auto numFileFrames = reader.lengthInSamples;

    const auto numChannels = (int) juce::jmin ((unsigned int) 2, reader.numChannels);

    if (numFileFrames == 0 || numChannels < 1)
        throw SampleLoadError (SampleLoadError::Reason::noFrames);

    const auto maxFrames = (juce::int64) std::numeric_limits<int>::max() - numSilentFrames;

    // A header may claim any length: refuse what cannot be held rather than
    // narrowing it to a negative size or running out of memory.
    if (numFileFrames < 0 || numFileFrames > maxFrames
        || (numFileFrames + numSilentFrames) * numChannels * (juce::int64) sizeof (float) > maxBufferBytes)
        throw SampleLoadError (SampleLoadError::Reason::tooLarge);

    length = (int) numFileFrames;

    try
    {
        buffer.setSize (numChannels, length + numSilentFrames);
    }
    catch (const std::bad_alloc&)
    {
        throw SampleLoadError (SampleLoadError::Reason::tooLarge);
    }

    // Cleared first, so that frames a failing reader leaves unwritten stay silent.
    buffer.clear();
    reader.read (&buffer, 0, length + numSilentFrames, 0, true, true);

    for (int ch = 0; ch < numChannels; ++ch)
        channelPointers.push_back (buffer.getWritePointer (ch));

    // Loop points from a description are clamped into the file, so playback
    // never reads outside the sample.
    const auto lastFrame = length - 1;
    const auto start = juce::jlimit (0, lastFrame, givenLoopStart);
    const auto end = juce::jlimit (0, lastFrame, givenLoopEnd);

    if (start < end)
    {
        loopStart = start;
        loopEnd = end;
    }
    else
    {
        loopStart = 0;
        loopEnd = lastFrame;
    }

    loopFade = givenLoopFade;

    if (loopFade == -1)
        loopFade = (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), fileSampleRate * 0.05);

    const auto halfLoop = (loopEnd - loopStart) / 2;

    if (loopFade > halfLoop)
        loopFade = halfLoop;
}
