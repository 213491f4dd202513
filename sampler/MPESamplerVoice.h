#pragma once

#include "sampler/ADSR.h"
#include "sampler/MPESamplerSound.h"
#include "sampler/MPESynth.h"

#include "dsp/Ondara.h"

#include <memory>
#include <vector>

/** The sampler's voice: plays the samples of one sound for one MPE note.

    It keeps the note's expression as smoothed values, runs two envelopes (the
    first shapes the amplitude), publishes six per-note modulation sources, and
    runs its per-voice effects (the processor's filter) over the frames it sounds.

    The source buffers and the work buffer are indexed by the output buffer's
    sample index, so blockSize must cover the largest start sample plus sample
    count that the voice will render.
*/
class MPESamplerVoice : public MPESynthVoiceBase
{
public:
    enum Direction
    {
        forward  = 0,
        backward = 1
    };

    using Source = Ondara::ModulationSource<float>;
    using Effect = Ondara::AudioEffect<float>;

    MPESamplerVoice (double sampleRate, int blockSize, int numChannels);

    /** Sizes the buffers and sources and sets up the level and the smoothed values.
        Replaces every modulation source with a new one. */
    void prepareToPlay (double sampleRate, int blockSize, int numChannels);

    /** Makes room for notes that play up to this many samples at once, so that
        starting a note does not allocate. */
    void reservePlayingSamples (int maxSamplesPerNote);

    void noteStarted() override;
    void noteStopped (bool allowTailOff) override;
    void notePressureChanged() override;
    void notePitchbendChanged() override;
    void noteTimbreChanged() override;
    void noteKeyStateChanged() override;

    /** A looped or plain voice is released as by its note-off. A one-shot, or
        a note-off sound already playing, which a note-off leaves playing to
        its end, fades out over its envelope's release too; a note-off sound
        still waiting silently for its key is freed at once. */
    void allNotesOff() override;

    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    void renderNextBlock (juce::AudioBuffer<double>& output, int startSample, int numSamples) override;

    /** The largest total pitch bend a note plays with, either way, in semitones. */
    static constexpr double maxPitchbendSemitones = 192.0;

    /** The playing frequency of a note with the given total pitch bend
        (kept to maxPitchbendSemitones either way), in hertz. */
    static double noteFrequency (int noteNumber, double pitchbendSemitones) noexcept;

    /** The four-point Lagrange interpolation of one sample channel at position x:
        frames n-2 .. n+1 with n = trunc (x), or the first four frames below 3. */
    static float interpolate (const Sample& sample, int channel, double position) noexcept;

    /** The stencil of the interpolation at a position: its first frame and the
        four weights, shared by every channel of the sample. */
    struct Stencil
    {
        Stencil (const Sample& sample, double position) noexcept;

        /** The interpolated value of one channel's frames. */
        float apply (const float* frames) const noexcept
        {
            const auto* f = frames + first;
            return f[0] * w0 + f[1] * w1 + f[2] * w2 + f[3] * w3;
        }

        int first;
        float w0, w1, w2, w3;
    };

    //==============================================================================
    std::shared_ptr<MPESamplerSound> sound;

    juce::SmoothedValue<double> smoothedPressure;    // 0..1
    juce::SmoothedValue<double> smoothedTimbre;      // -1..1
    juce::SmoothedValue<double> smoothedVelocity;    // 0..1
    juce::SmoothedValue<double> smoothedFrequency;   // hertz, pitch bend included
    juce::SmoothedValue<double> smoothedNote;        // initial note / 127

    // Per playing sample, parallel to playingIndices.
    std::vector<juce::SmoothedValue<double>> loopStarts;
    std::vector<juce::SmoothedValue<double>> loopEnds;
    std::vector<juce::SmoothedValue<double>> loopFades;
    std::vector<double> positions;                  // frames of the sample's file
    std::vector<Direction> directions;

    int playState = 0;                              // 0 idle, 1 key held, 2 released
    double smoothingTime = 0.01;                    // seconds, every smoothed value
    std::vector<int> playingIndices;                // indices into the sound's samples
    std::vector<bool> inLoop;                       // the position has been inside the loop
    std::vector<ADSR> envelopes;                    // 0: amplitude and "Envelope A"; 1: "Envelope B"
    int loopMode = 0;

    std::vector<std::shared_ptr<Source>> envelopeSources;
    Ondara::ModulationParameter<float> level;       // 0..1: the note pressure
    std::shared_ptr<Source> pressureSource;         // "Touch"
    std::shared_ptr<Source> timbreSource;           // "Mod"
    std::shared_ptr<Source> velocitySource;         // "Velocity"
    std::shared_ptr<Source> noteSource;             // "Key"

    std::vector<std::shared_ptr<Effect>> effects;   // run over the sounded frames of every render
    juce::AudioBuffer<float> voiceBuffer;
    Ondara::AudioBufferInfo<float> frameView;       // the sounded frames of voiceBuffer

    /** Per playing sample: a forward loop has just jumped, and the frames on the
        two sides of the jump are being blended. */
    std::vector<bool> crossFading;

private:
    /** What a buffer that only this voice writes is known to hold: `value` in
        every entry below `end`. A stretch that would write that value again
        is skipped. */
    template <typename Value>
    struct SteadyRun
    {
        Value value = 0;
        int end = 0;

        /** Writes value over [start, end) unless the buffer holds it there already. */
        void fill (Value* buffer, Value newValue, int start, int stretchEnd) noexcept
        {
            if (newValue == value && stretchEnd <= end)
                return;

            std::fill (buffer + start, buffer + stretchEnd, newValue);

            if (start == 0 || ! (newValue == value) || start > end)
            {
                if (start == 0)
                {
                    value = newValue;
                    end = stretchEnd;
                }
                else
                {
                    end = std::min (end, start);
                }
            }
            else
            {
                end = std::max (end, stretchEnd);
            }
        }

        /** The stretch from start on was written with other values. */
        void varied (int start) noexcept   { end = std::min (end, start); }
    };

    // The steady runs of the per-note sources, the envelopes and the frequencies.
    SteadyRun<float> pressureRun, timbreRun, velocityRun, noteRun, envelopeRuns[2];
    SteadyRun<double> frequencyRun;

    // Per output frame of a render: the amplitude and the playing frequency.
    // Sized to the block at preparation.
    std::vector<float> amplitudes;
    std::vector<double> frameFrequencies;
    std::vector<const float*> sampleChannels;       // per voice channel: the sample channel feeding it
    template <typename OutputType>
    void render (juce::AudioBuffer<OutputType>& output, int startSample, int numSamples);

    void resizePlayingLists (size_t numPlaying);
    void endNote() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPESamplerVoice)
};
