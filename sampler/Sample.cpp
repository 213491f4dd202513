#include "sampler/Sample.h"

#include "sampler/FlacFrameCount.h"

#include <cmath>
#include <limits>
#include <new>

namespace
{
    int heldChannels (const juce::AudioFormatReader& reader) noexcept
    {
        return (int) juce::jmin ((unsigned int) 2, reader.numChannels);
    }

    bool claimFits (juce::int64 numFrames, int numChannels) noexcept
    {
        const auto maxFrames = (juce::int64) std::numeric_limits<int>::max() - Sample::numSilentFrames;

        return numFrames >= 0 && numFrames <= maxFrames
               && (numFrames + Sample::numSilentFrames) * numChannels * (juce::int64) sizeof (float) <= Sample::maxBufferBytes;
    }

    /** Silences every value that is not finite and limits the others to
        Sample::maxMagnitude; returns how many it changed. A floating-point
        file may hold anything, and one NaN would reach every effect's state. */
    int repairValues (juce::AudioBuffer<float>& buffer) noexcept
    {
        int numChanged = 0;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* data = buffer.getWritePointer (ch);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto value = data[i];
                const auto repaired = std::isfinite (value) ? juce::jlimit (-Sample::maxMagnitude, Sample::maxMagnitude, value) : 0.0f;

                if (! (repaired == value))
                {
                    data[i] = repaired;
                    ++numChanged;
                }
            }
        }

        return numChanged;
    }
}

juce::int64 Sample::framesTheFileCanHold (const juce::AudioFormatReader& reader)
{
    const auto claimed = reader.lengthInSamples;

    if (reader.input == nullptr)
        return claimed;

    const auto fileBytes = reader.input->getTotalLength();
    if (fileBytes < 0)
        return claimed;

    // Uncompressed audio needs its full frame size in the file; a compressed
    // format cannot decode to more than a generous ratio of its bytes.
    const auto formatName = reader.getFormatName();
    const bool uncompressed = formatName == "WAV file" || formatName == "AIFF file";
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) juce::jmax (1u, reader.bitsPerSample / 8u);

    const auto bound = uncompressed ? fileBytes / juce::jmax ((juce::int64) 1, bytesPerFrame)
                                    : fileBytes * maxFramesPerCompressedByte;

    return juce::jmin (claimed, bound);
}

juce::int64 Sample::framesTheFileDecodesTo (const juce::AudioFormatReader& reader)
{
    const auto bound = framesTheFileCanHold (reader);

    // A FLAC header's total is only a claim, and the ratio bound still lets a
    // tiny file hold a voice for hours at a low file rate.
    if (reader.getFormatName() == "FLAC file")
        if (auto* file = dynamic_cast<juce::FileInputStream*> (reader.input))
            return countDecodableFlacFrames (file->getFile(), bound);

    return bound;
}

juce::int64 Sample::bytesNeededFor (const juce::AudioFormatReader& reader)
{
    const auto numChannels = heldChannels (reader);
    const auto numFrames = framesTheFileCanHold (reader);

    if (numFrames <= 0 || numChannels < 1 || ! claimFits (reader.lengthInSamples, numChannels))
        return 0;

    return (numFrames + numSilentFrames) * numChannels * (juce::int64) sizeof (float);
}

Sample::Sample (juce::AudioFormatReader& reader, double rootFrequencyToUse, float gainToUse,
                int givenLoopStart, int givenLoopEnd, int givenLoopFade)
    : fileSampleRate (reader.sampleRate),
      claimedLength (reader.lengthInSamples),
      rootFrequency (rootFrequencyToUse),
      gain (gainToUse)
{
    const auto numChannels = heldChannels (reader);

    if (claimedLength == 0 || numChannels < 1)
        throw SampleLoadError (SampleLoadError::Reason::noFrames);

    // A header may claim any length: refuse what cannot be held rather than
    // narrowing it to a negative size or running out of memory.
    if (! claimFits (claimedLength, numChannels))
        throw SampleLoadError (SampleLoadError::Reason::tooLarge);

    // Sized by what the file can hold, not by what its header claims.
    const auto numFileFrames = framesTheFileDecodesTo (reader);

    if (numFileFrames <= 0)
        throw SampleLoadError (SampleLoadError::Reason::noFrames);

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

    numValuesRepaired = repairValues (buffer);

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
