#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <stdexcept>
#include <vector>

/** Raised when an audio file opens but cannot become a Sample. Its message is
    always "Unable to load sample"; the reason tells the cases apart. */
class SampleLoadError : public std::runtime_error
{
public:
    enum class Reason
    {
        noFrames,   // the file holds no frames (or no channels)
        tooLarge    // the frame count does not fit, or the audio would need more than Sample::maxBufferBytes
    };

    explicit SampleLoadError (Reason r)
        : std::runtime_error ("Unable to load sample"), reason (r) {}

    Reason reason;
};

//==============================================================================
/** One decoded audio file with its tuning, gain, loop points and loop fade.

    The buffer holds at most two channels: the file's frames followed by four
    silent frames, which the playback interpolation reads into. It is built
    once and never changed.
*/
class Sample
{
public:
    /** Reads the whole file from the reader, which may be deleted afterwards.
        Loop points and the fade are in frames; a fade of -1 means 50 ms of the file.
        Throws SampleLoadError for a file without frames, or one that is too large. */
    Sample (juce::AudioFormatReader& reader, double rootFrequency, float gain,
            int loopStart, int loopEnd, int loopFade);

    /** Frames of silence after the file's frames. */
    static constexpr int numSilentFrames = 4;

    /** The most memory that one sample's decoded audio may take. */
    static constexpr juce::int64 maxBufferBytes = (juce::int64) 512 * 1024 * 1024;

    /** The largest magnitude a decoded frame may hold: +24 dB over full scale.
        Floating-point files may peak above 1; far beyond this is damage, and
        every voice at the largest gain and this level still sums to a finite
        float, so the effects never meet an infinity. */
    static constexpr float maxMagnitude = 16.0f;

    /** The most frames a compressed file can decode to per byte it holds. */
    static constexpr juce::int64 maxFramesPerCompressedByte = 8192;

    /** The frames a reader's file can really hold: its header's claim, bounded
        by the file's size, so that an inflated header costs nothing. */
    static juce::int64 framesTheFileCanHold (const juce::AudioFormatReader& reader);

    /** The frames a Sample of the reader's file holds: framesTheFileCanHold,
        and for a FLAC file no more than its frames really decode to (found
        by decoding it once). */
    static juce::int64 framesTheFileDecodesTo (const juce::AudioFormatReader& reader);

    /** The memory a Sample of the reader's file takes at most, or 0 when it
        would be refused. */
    static juce::int64 bytesNeededFor (const juce::AudioFormatReader& reader);

    double fileSampleRate = 0.0;
    int length = 0;
    juce::int64 claimedLength = 0;          // frames the file's header claimed
    int numValuesRepaired = 0;              // decoded values that were not finite (now 0) or beyond maxMagnitude (now limited)
    int loopFade = 0;
    juce::AudioBuffer<float> buffer;
    double rootFrequency = 440.0;
    int loopStart = 0;
    int loopEnd = 0;
    std::vector<float*> channelPointers;
    float gain = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE (Sample)
};
