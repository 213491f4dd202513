#pragma once

#include "sampler/ADSR.h"
#include "sampler/InterpolationStencil.h"
#include "sampler/MPESamplerSound.h"
#include "sampler/MPESynth.h"

#include "dsp/Ondara.h"

#include <memory>
#include <vector>

/** The sampler's voice: plays the samples of one sound for one MPE note.

    It keeps the note's expression as smoothed values, runs two envelopes (the
    first shapes the amplitude), publishes six per-note modulation sources, and
    runs its per-voice effects (the processor's filter) over the frames it sounds.

    A render runs in stages, each over the whole stretch before the next: the
    sound's settings, the per-note sources and frequencies, the envelopes, the
    amplitudes, the playing samples (read, interpolated, summed into the work
    buffer, their positions advanced), the voice's effects, then the output.
    It runs on the audio thread under the voice manager's lock, and allocates
    nothing.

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

    /** The stencil of the interpolation at a position of a sample. */
    struct Stencil : InterpolationStencil
    {
        Stencil (const Sample& sample, double position) noexcept
            : InterpolationStencil (sample.length, position) {}
    };

    /** The state of one sample that the current note plays. */
    struct PlayingSample
    {
        juce::SmoothedValue<double> loopStart, loopEnd, loopFade;   // frames
        double position = 0.0;          // frames of the sample's file
        Direction direction = forward;
        bool inLoop = false;            // the position has been inside the loop since the note started
        bool crossFading = false;       // a forward loop has just jumped, and the frames on its two sides are blended
    };

    /** One field of every playing sample, read as a list: entry j is that of
        entry j of playingSamples. */
    template <typename Field, Field PlayingSample::* member>
    class PlayingField
    {
    public:
        explicit PlayingField (std::vector<PlayingSample>& list) noexcept : samples (list) {}

        Field& operator[] (size_t j) noexcept               { return samples[j].*member; }
        const Field& operator[] (size_t j) const noexcept   { return samples[j].*member; }
        size_t size() const noexcept                        { return samples.size(); }

    private:
        std::vector<PlayingSample>& samples;
    };

    //==============================================================================
    std::shared_ptr<MPESamplerSound> sound;

    juce::SmoothedValue<double> smoothedPressure;    // 0..1
    juce::SmoothedValue<double> smoothedTimbre;      // -1..1
    juce::SmoothedValue<double> smoothedVelocity;    // 0..1
    juce::SmoothedValue<double> smoothedFrequency;   // hertz, pitch bend included
    juce::SmoothedValue<double> smoothedNote;        // initial note / 127

    std::vector<int> playingIndices;                // indices into the sound's samples

    // Per playing sample: entry j plays the sample at index playingIndices[j]
    // of the sound's samples. The fields of all of them read as lists too.
    std::vector<PlayingSample> playingSamples;
    PlayingField<juce::SmoothedValue<double>, &PlayingSample::loopStart> loopStarts { playingSamples };
    PlayingField<juce::SmoothedValue<double>, &PlayingSample::loopEnd> loopEnds { playingSamples };
    PlayingField<juce::SmoothedValue<double>, &PlayingSample::loopFade> loopFades { playingSamples };
    PlayingField<double, &PlayingSample::position> positions { playingSamples };
    PlayingField<Direction, &PlayingSample::direction> directions { playingSamples };
    PlayingField<bool, &PlayingSample::inLoop> inLoop { playingSamples };

    int playState = 0;                              // 0 idle, 1 key held, 2 released
    double smoothingTime = 0.01;                    // seconds, every smoothed value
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

        /** Writes a smoothed value's next values over [start, end): one value
            over the whole stretch while it stands still, or nothing when the
            buffer already holds it there. */
        void write (juce::SmoothedValue<double>& smoothed, Value* buffer, int start, int stretchEnd) noexcept
        {
            if (! smoothed.isSmoothing())
            {
                fill (buffer, (Value) smoothed.getTargetValue(), start, stretchEnd);
                return;
            }

            for (int i = start; i < stretchEnd; ++i)
                buffer[i] = (Value) smoothed.getNextValue();

            varied (start);
        }
    };

    /** The frames [start, end) of the output that one render call covers. */
    struct Stretch
    {
        int start, end;
        int length() const noexcept   { return end - start; }
    };

    /** Where the playing samples add their frames in one render. While every
        playing sample is mono the voice works on one channel and spreads it
        to the output's channels at the end. */
    struct VoiceChannels
    {
        float* const* channels;
        int numChannels;            // 1 for a mono voice, else numOutput
        int numOutput;              // the output's channels that the voice feeds
        bool mono;
    };

    /** What the playing samples did in one render. */
    struct Played
    {
        bool anyFrames = false;     // some sample still had frames
        int soundedEnd = 0;         // every sounding sample sounded from the stretch's start up to here
    };

    class SamplePlayback;

    /** Calls visit (playing sample, its Sample of the sound) for every sample the note plays. */
    template <typename Visit>
    void forEachPlayingSample (Visit&& visit);

    // The stages of a render, in order.
    template <typename OutputType>
    void render (juce::AudioBuffer<OutputType>& output, int startSample, int numSamples);
    void takeSoundSettings();
    bool writeNoteSources (Stretch);
    void writeEnvelopes (Stretch);
    void writeAmplitudes (Stretch);
    VoiceChannels prepareVoiceChannels (Stretch, int numOutputChannels);
    Played playSamples (Stretch, const VoiceChannels&, bool steadyFrequency);
    int playSample (PlayingSample&, const Sample&, Stretch, const VoiceChannels&, bool steadyFrequency);
    void runEffects (Stretch sounded, const VoiceChannels&);
    template <typename OutputType>
    void addToOutput (juce::AudioBuffer<OutputType>& output, Stretch sounded, const VoiceChannels&) const;

    void endNote() noexcept;

    // The steady runs of the per-note sources, the envelopes and the frequencies.
    SteadyRun<float> pressureRun, timbreRun, velocityRun, noteRun, envelopeRuns[2];
    SteadyRun<double> frequencyRun;

    // Per output frame of a render: the amplitude and the playing frequency.
    // Sized to the block at preparation.
    std::vector<float> amplitudes;
    std::vector<double> frameFrequencies;
    std::vector<const float*> sampleChannels;       // per voice channel: the sample channel feeding it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPESamplerVoice)
};
