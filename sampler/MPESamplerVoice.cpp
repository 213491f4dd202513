#include "sampler/MPESamplerVoice.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int defaultPlayingCapacity = 8;

    /** Adds numFrames voice frames into an output channel. */
    void addFrames (float* destination, const float* frames, int numFrames) noexcept
    {
        juce::FloatVectorOperations::add (destination, frames, numFrames);
    }

    void addFrames (double* destination, const float* frames, int numFrames) noexcept
    {
        for (int i = 0; i < numFrames; ++i)
            destination[i] += (double) frames[i];
    }

    float pressureFraction (juce::MPEValue value) noexcept
    {
        return (float) value.as14BitInt() / 16383.0f;
    }
}

MPESamplerVoice::MPESamplerVoice (double sampleRate, int blockSize, int numChannels)
{
    reservePlayingSamples (defaultPlayingCapacity);
    prepareToPlay (sampleRate, blockSize, numChannels);
}

double MPESamplerVoice::noteFrequency (int noteNumber, double pitchbendSemitones) noexcept
{
    // The framework takes a pitch-bend range message's value unchecked, so a
    // note's bend may claim thousands of semitones: kept to the most that
    // ranges of 96 semitones, per note and on the master channel, give.
    const auto bend = juce::jlimit (-maxPitchbendSemitones, maxPitchbendSemitones, pitchbendSemitones);
    return 440.0 * std::pow (2.0, ((double) noteNumber + bend - 69.0) / 12.0);
}

void MPESamplerVoice::prepareToPlay (double sampleRate, int blockSize, int numChannels)
{
    currentSampleRate = sampleRate;

    if (voiceBuffer.getNumChannels() != numChannels || voiceBuffer.getNumSamples() != blockSize)
        voiceBuffer.setSize (numChannels, blockSize);

    amplitudes.resize ((size_t) blockSize);
    frameFrequencies.resize ((size_t) blockSize);
    sampleChannels.resize ((size_t) numChannels);

    frameView.channels.reserve ((size_t) numChannels);
    frameView.channels.assign ((size_t) numChannels, nullptr);
    frameView.numSamples = 0;

    // The level is the note pressure: base 0 plus the full range times the
    // pressure source. Its settings never change, so they take effect at once
    // rather than ramping in from the setup's values.
    level.setup (sampleRate, 1, 0.0f, 0.0f, 1, 1.0f);
    level.minValue = 0.0f;
    level.maxValue = 1.0f;

    currentNote.totalPitchbendInSemitones = 0.0;
    smoothedFrequency.setTargetValue (noteFrequency (currentNote.initialNote, 0.0));

    for (auto* smoothed : { &smoothedFrequency, &smoothedPressure, &smoothedTimbre, &smoothedVelocity, &smoothedNote })
        smoothed->reset (sampleRate, smoothingTime);

    envelopes.resize (2);

    for (auto& envelope : envelopes)
        envelope.setSampleRate (sampleRate);

    const auto makeSource = [blockSize, sampleRate]
    {
        auto source = std::make_shared<Source>();
        source->setup (blockSize, sampleRate);
        return source;
    };

    envelopeSources.resize (2);

    for (auto& source : envelopeSources)
        source = makeSource();

    pressureSource = makeSource();
    timbreSource = makeSource();
    velocitySource = makeSource();
    noteSource = makeSource();

    // The new sources hold zeros; the frequencies are unknown.
    for (auto* run : { &pressureRun, &timbreRun, &velocityRun, &noteRun, &envelopeRuns[0], &envelopeRuns[1] })
        *run = { 0.0f, blockSize };

    frequencyRun = { 0.0, 0 };

    level.setParameterValue (0.0f, { 1.0f });
    level.setModulationSource (pressureSource, 0);
}

void MPESamplerVoice::reservePlayingSamples (int maxSamplesPerNote)
{
    const auto n = (size_t) juce::jmax (1, maxSamplesPerNote);

    playingIndices.reserve (n);
    playingSamples.reserve (n);
}

template <typename Visit>
void MPESamplerVoice::forEachPlayingSample (Visit&& visit)
{
    for (size_t j = 0; j < playingSamples.size(); ++j)
        visit (playingSamples[j], *sound->samples[(size_t) playingIndices[j]]);
}

//==============================================================================
void MPESamplerVoice::noteStarted()
{
    if (sound == nullptr)
        return;

    sound->getSamplesToPlay (playingIndices);
    playingSamples.resize (playingIndices.size());

    forEachPlayingSample ([this] (PlayingSample& playing, const Sample& sample)
    {
        playing.loopStart.setCurrentAndTargetValue ((double) sample.loopStart);
        playing.loopEnd.setCurrentAndTargetValue ((double) sample.loopEnd);
        playing.loopFade.setCurrentAndTargetValue ((double) sample.loopFade);

        for (auto* loopValue : { &playing.loopStart, &playing.loopEnd, &playing.loopFade })
            loopValue->reset (currentSampleRate, smoothingTime);

        playing.inLoop = false;
        playing.crossFading = false;
        playing.position = 0.0;
        playing.direction = forward;
    });

    for (auto& envelope : envelopes)
        envelope.noteOn();

    // The filter starts on this note's values, not the previous note's.
    for (auto& effect : effects)
        if (effect != nullptr)
            effect->restartModulation();

    playState = 1;
    loopMode = sound->loopMode;

    const auto velocity = pressureFraction (currentNote.noteOnVelocity);
    smoothedPressure.setCurrentAndTargetValue (velocity);
    smoothedVelocity.setCurrentAndTargetValue (velocity);
    smoothedTimbre.setCurrentAndTargetValue (toSignedValue (currentNote.timbre));
    smoothedFrequency.setCurrentAndTargetValue (noteFrequency (currentNote.initialNote, currentNote.totalPitchbendInSemitones));
    smoothedNote.setCurrentAndTargetValue ((double) currentNote.initialNote / 127.0);
}

void MPESamplerVoice::noteStopped (bool allowTailOff)
{
    // One-shot and note-off sounds play to their end under an unreleased envelope.
    if (loopMode != MPESamplerSound::oneShot && loopMode != MPESamplerSound::noteOff)
        for (auto& envelope : envelopes)
            envelope.noteOff();

    playState = 2;

    if (! allowTailOff)
        endNote();
}

void MPESamplerVoice::allNotesOff()
{
    if (! isActive())
        return;

    currentNote.keyState = juce::MPENote::off;

    if (loopMode == MPESamplerSound::noteOff && playState == 1)
    {
        endNote();
        return;
    }

    // A release already running goes on as it is.
    for (auto& envelope : envelopes)
        if (envelope.state != ADSR::release)
            envelope.noteOff();

    playState = 2;
}

void MPESamplerVoice::endNote() noexcept
{
    clearCurrentNote();
    playState = 0;

    // A free voice starts its next note from silence; only a stolen voice,
    // still sounding, carries its envelope levels over.
    for (auto& envelope : envelopes)
        envelope.reset();
}

void MPESamplerVoice::notePressureChanged()
{
    smoothedPressure.setTargetValue (pressureFraction (currentNote.pressure));
}

void MPESamplerVoice::notePitchbendChanged()
{
    smoothedFrequency.setTargetValue (noteFrequency (currentNote.initialNote, currentNote.totalPitchbendInSemitones));
}

void MPESamplerVoice::noteTimbreChanged()
{
    smoothedTimbre.setTargetValue (toSignedValue (currentNote.timbre));
}

void MPESamplerVoice::noteKeyStateChanged()
{
    // The key state is already in currentNote, where voice stealing reads it.
}

//==============================================================================
float MPESamplerVoice::interpolate (const Sample& sample, int channel, double position) noexcept
{
    return Stencil (sample, position).apply (sample.channelPointers[(size_t) channel]);
}

void MPESamplerVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    render (output, startSample, numSamples);
}

void MPESamplerVoice::renderNextBlock (juce::AudioBuffer<double>& output, int startSample, int numSamples)
{
    render (output, startSample, numSamples);
}

/** A render in stages, each over the whole stretch before the next: the
    control values of every frame, the playing samples, the voice's effects,
    then the output. */
template <typename OutputType>
void MPESamplerVoice::render (juce::AudioBuffer<OutputType>& output, int startSample, int numSamples)
{
    if (sound == nullptr)
    {
        // Nothing to play: free the voice rather than hold it forever.
        endNote();
        return;
    }

    if (numSamples <= 0)
        return;

    const Stretch stretch { startSample, startSample + numSamples };

    // 1. The per-note sources, the frequency and the envelopes of every frame.
    // The note ends once its amplitude envelope is idle; idle lasts, so its
    // state after the stretch tells.
    takeSoundSettings();
    const bool steadyFrequency = writeNoteSources (stretch);
    writeEnvelopes (stretch);
    const bool endsInThisCall = envelopes[0].state == ADSR::idle;

    // 2. The amplitude of every frame.
    writeAmplitudes (stretch);

    const auto numOutputChannels = juce::jmin (output.getNumChannels(), voiceBuffer.getNumChannels());

    if (numOutputChannels <= 0)
        return;

    // 3. The playing samples, each over the whole stretch: read, interpolated
    // and summed into the voice's channels, their positions advanced.
    const auto channels = prepareVoiceChannels (stretch, numOutputChannels);
    const auto played = playSamples (stretch, channels, steadyFrequency);

    // 4. The voice's effects over the sounded frames, then 5. the output.
    if (const Stretch sounded { startSample, played.soundedEnd }; sounded.length() > 0)
    {
        runEffects (sounded, channels);
        addToOutput (output, sounded, channels);
    }

    // The note ends when its envelope has gone idle, or when no playing sample
    // had frames left; the rest of the stretch has still been rendered.
    if (endsInThisCall || ! played.anyFrames)
        endNote();
}

void MPESamplerVoice::takeSoundSettings()
{
    // A changed envelope A setting of the sound reaches the note at the next render.
    envelopes[0].setParameters (sound->adsr);

    forEachPlayingSample ([] (PlayingSample& playing, const Sample& sample)
    {
        playing.loopStart.setTargetValue ((double) sample.loopStart);
        playing.loopEnd.setTargetValue ((double) sample.loopEnd);
        playing.loopFade.setCurrentAndTargetValue ((double) sample.loopFade);
    });
}

bool MPESamplerVoice::writeNoteSources (Stretch stretch)
{
    const bool steadyFrequency = ! smoothedFrequency.isSmoothing();

    pressureRun.write (smoothedPressure, pressureSource->buffer.data(), stretch.start, stretch.end);
    timbreRun.write (smoothedTimbre, timbreSource->buffer.data(), stretch.start, stretch.end);
    velocityRun.write (smoothedVelocity, velocitySource->buffer.data(), stretch.start, stretch.end);
    noteRun.write (smoothedNote, noteSource->buffer.data(), stretch.start, stretch.end);
    frequencyRun.write (smoothedFrequency, frameFrequencies.data(), stretch.start, stretch.end);

    return steadyFrequency;
}

void MPESamplerVoice::writeEnvelopes (Stretch stretch)
{
    for (size_t e = 0; e < 2; ++e)
    {
        auto& envelope = envelopes[e];
        auto* buffer = envelopeSources[e]->buffer.data();

        // An envelope that sustains or is idle holds one level over the stretch.
        if (envelope.state == ADSR::sustain || envelope.state == ADSR::idle)
        {
            if (envelope.state == ADSR::sustain)
                envelope.envelopeValue = envelope.parameters.sustain;

            envelopeRuns[e].fill (buffer, envelope.state == ADSR::idle ? 0.0f : envelope.envelopeValue,
                                  stretch.start, stretch.end);
        }
        else
        {
            envelope.fill (buffer + stretch.start, stretch.length());
            envelopeRuns[e].varied (stretch.start);
        }
    }
}

void MPESamplerVoice::writeAmplitudes (Stretch stretch)
{
    const auto* envelopeA = envelopeSources[0]->buffer.data();
    auto* amps = amplitudes.data();

    // The level reads its source (the pressure) at each frame. While the
    // pressure holds one value over the stretch and the level does not ramp,
    // every frame's level is that one value.
    if (pressureRun.end >= stretch.end && ! level.isSmoothing (0))
    {
        float steadyLevel = 0.0f;
        level.fillModulatedValues (0, stretch.end - 1, 1, &steadyLevel);

        for (int i = stretch.start; i < stretch.end; ++i)
            amps[i] = envelopeA[i] * steadyLevel;
    }
    else
    {
        level.fillModulatedValues (0, stretch.start, stretch.length(), amps + stretch.start);

        for (int i = stretch.start; i < stretch.end; ++i)
            amps[i] = envelopeA[i] * amps[i];
    }
}

MPESamplerVoice::VoiceChannels MPESamplerVoice::prepareVoiceChannels (Stretch stretch, int numOutputChannels)
{
    bool mono = true;

    forEachPlayingSample ([&mono] (const PlayingSample&, const Sample& sample)
    {
        mono = mono && sample.buffer.getNumChannels() == 1;
    });

    const VoiceChannels channels { voiceBuffer.getArrayOfWritePointers(), mono ? 1 : numOutputChannels, numOutputChannels, mono };

    for (int c = 0; c < channels.numChannels; ++c)
        juce::FloatVectorOperations::clear (channels.channels[c] + stretch.start, stretch.length());

    return channels;
}

//==============================================================================
namespace
{
    /** How a playing sample feeds the voice's channels. */
    enum class Feeding
    {
        monoVoice,      // every playing sample is mono: the voice has one channel
        monoSample,     // a mono sample among others: its channel into every voice channel
        eachChannel     // each voice channel from its own sample channel
    };
}

/** One playing sample over one stretch of a render: reads and interpolates
    its frames at their positions, adds each times the sample's gain and the
    frame's amplitude into the voice's channels, and advances the position by
    the pitch with the sound's loop mode. It works on copies of the sample's
    state and of the voice's pointers, which stay in registers through the
    frame loops, and hands the state back at the end. */
class MPESamplerVoice::SamplePlayback
{
public:
    SamplePlayback (MPESamplerVoice& voice, PlayingSample& playingSample, const Sample& sample,
                    const VoiceChannels& channels, bool frequencyHoldsStill) noexcept
        : state (playingSample),
          sampleLength (sample.length),
          length ((double) sample.length),
          rootFrequency (sample.rootFrequency),
          fileRateRatio (sample.fileSampleRate / voice.currentSampleRate),
          gain (sample.gain),
          loopMode (voice.loopMode),
          amps (voice.amplitudes.data()),
          frequencies (voice.frameFrequencies.data()),
          sampleChannels (voice.sampleChannels.data()),
          voiceChannels (channels.channels),
          numVoiceChannels (channels.numChannels),
          steadyFrequency (frequencyHoldsStill),
          // Loop points never change after loading, so their smoothers
          // normally stand still and can be read once.
          steadyLoop (! state.loopStart.isSmoothing() && ! state.loopEnd.isSmoothing() && ! state.loopFade.isSmoothing()),
          loopStart (state.loopStart.getTargetValue()),
          loopEnd (state.loopEnd.getTargetValue()),
          loopFade (state.loopFade.getTargetValue()),
          position (state.position),
          direction (state.direction),
          inLoop (state.inLoop),
          crossFading (state.crossFading)
    {
    }

    /** Plays frames i .. end - 1, or up to the frame at which the sample has
        run out; returns that frame. */
    template <Feeding feeding>
    forcedinline int play (int i, int end) noexcept
    {
        for (; i < end; ++i)
        {
            // The usual stretch, forward at a steady pitch and far from any
            // loop point or the end: no test per frame but the interpolation.
            if (steadyLoop && steadyFrequency && ! crossFading && direction == forward)
            {
                i = playSteadyRun<feeding> (i, end);

                if (i >= end)
                    break;
            }

            if (! steadyLoop)
            {
                loopStart = state.loopStart.getNextValue();
                loopEnd = state.loopEnd.getNextValue();
                loopFade = state.loopFade.getNextValue();
            }

            if (position >= length)
                break;      // past its end the sample stays silent for the rest of the call

            playFrame<feeding> (i);
            advance (frequencies[i]);
        }

        return i;
    }

    /** Hands the state back after play stopped at frame i of a stretch ending at end. */
    void finish (int i, int end) noexcept
    {
        // The loop values of the frames after the stop still advance.
        if (! steadyLoop && i < end)
        {
            const auto remaining = end - i - 1;
            state.loopStart.skip (remaining);
            state.loopEnd.skip (remaining);
            state.loopFade.skip (remaining);
        }

        state.position = position;
        state.direction = direction;
        state.inLoop = inLoop;
        state.crossFading = crossFading;
    }

private:
    /** Adds frame i, read from a sample channel's frames by `read`, times the
        gain and the amplitude, into the voice's channels. */
    template <Feeding feeding, typename Read>
    void add (int i, float amp, Read&& read) const noexcept
    {
        if constexpr (feeding == Feeding::eachChannel)
        {
            for (int c = 0; c < numVoiceChannels; ++c)
                voiceChannels[c][i] += read (sampleChannels[c]) * gain * amp;
        }
        else
        {
            const auto y = read (sampleChannels[0]) * gain * amp;

            if constexpr (feeding == Feeding::monoVoice)
                voiceChannels[0][i] += y;
            else
                for (int c = 0; c < numVoiceChannels; ++c)
                    voiceChannels[c][i] += y;
        }
    }

    /** From frame i on, the frames that stay clear of every loop point and
        the end, at one step; returns the frame after them. */
    template <Feeding feeding>
    int playSteadyRun (int i, int end) noexcept
    {
        if (stepFrequency < 0.0)
            takeFrequency (frequencies[i]);

        // Every position of the run stays two steps short of the first place
        // where the frame-by-frame loop would turn, jump or stop.
        const auto limit = loopMode == MPESamplerSound::forward ? juce::jmin (length, loopEnd - loopFade)
                         : loopMode == MPESamplerSound::pingPong ? juce::jmin (length, loopEnd)
                                                                 : length;
        const auto room = step > 0.0 ? (limit - position) / step - 2.0 : -1.0;
        const auto safe = room > 0.0 ? (int) juce::jmin (room, (double) (end - i)) : 0;

        if (safe <= 0)
            return i;

        const auto last = i + safe;

       #if ONDARA_SSE2
        // Four frames at a time: the same positions, stencils and sums as the
        // loop below, in the lanes of a register.
        if (const auto numQuads = (last - i) / 4; numQuads > 0)
        {
            const FourFrameRun quads { step, sampleLength, gain, amps, numVoiceChannels };

            if constexpr (feeding == Feeding::eachChannel)
                position = quads.addEachChannel (position, i, numQuads, sampleChannels, voiceChannels);
            else
                position = quads.addOneChannel (position, i, numQuads, sampleChannels[0], voiceChannels,
                                                feeding == Feeding::monoVoice ? 1 : numVoiceChannels);

            i += 4 * numQuads;
        }
       #endif

        for (; i < last; ++i)
        {
            const InterpolationStencil stencil (sampleLength, position);
            add<feeding> (i, amps[i], [&stencil] (const float* frames) { return stencil.apply (frames); });
            position += step;
        }

        if (loopStart <= position && position <= loopEnd)
            inLoop = true;

        return i;
    }

    /** Frame i at the present position, blended across a forward loop's jump. */
    template <Feeding feeding>
    void playFrame (int i) noexcept
    {
        // The loop's cross-fade: just after a forward jump, blend from the
        // frames the loop skipped (past loopEnd - loopFade) into the frames
        // after the loop start, with a weight rising from 0 to 1 across the fade.
        if (crossFading && position > loopStart + loopFade)
            crossFading = false;

        const InterpolationStencil stencil (sampleLength, position);
        const auto amp = amps[i];

        if (! crossFading)
        {
            add<feeding> (i, amp, [&stencil] (const float* frames) { return stencil.apply (frames); });
            return;
        }

        const InterpolationStencil skipped (sampleLength, position + jumpDistance());
        const auto weight = (float) ((position - loopStart) / loopFade);

        add<feeding> (i, amp, [&] (const float* frames)
        {
            return weight * stencil.apply (frames) + (1.0f - weight) * skipped.apply (frames);
        });
    }

    /** Steps the position at the given frequency, then loops it by the loop mode. */
    void advance (double frequency) noexcept
    {
        // The step changes only with the frequency.
        if (frequency != stepFrequency)
            takeFrequency (frequency);

        const auto signedStep = direction == backward ? -step : step;
        position += signedStep;

        if (loopStart <= position && position <= loopEnd)
            inLoop = true;

        if (! inLoop)
            return;

        if (loopMode == MPESamplerSound::forward)
        {
            if (position > loopEnd - loopFade)
            {
                position -= jumpDistance();
                crossFading = loopFade > 0.0;
            }
        }
        else if (loopMode == MPESamplerSound::pingPong)
        {
            // A step longer than half the loop would turn the position out
            // past the loop's other end (far below the sample's start at a
            // wild pitch): it turns at most to that end.
            if (direction == forward && position >= loopEnd)
            {
                direction = backward;
                position = juce::jmax (loopStart, position - 2.0 * signedStep);
            }
            else if (direction == backward && position <= loopStart)
            {
                direction = forward;
                position = juce::jmin (loopEnd, position + 2.0 * step);
            }
        }
    }

    void takeFrequency (double frequency) noexcept
    {
        stepFrequency = frequency;
        step = fileRateRatio * (stepFrequency / rootFrequency);
    }

    /** How far a forward loop jumps back: it skips the last loopFade frames
        before the loop end. */
    double jumpDistance() const noexcept   { return loopEnd - loopFade - loopStart; }

    PlayingSample& state;

    const int sampleLength;
    const double length;
    const double rootFrequency;
    const double fileRateRatio;
    const float gain;
    const int loopMode;
    const float* const amps;
    const double* const frequencies;
    const float* const* const sampleChannels;
    float* const* const voiceChannels;
    const int numVoiceChannels;
    const bool steadyFrequency;
    const bool steadyLoop;

    double loopStart, loopEnd, loopFade;
    double position;
    Direction direction;
    bool inLoop;
    bool crossFading;
    double stepFrequency = -1.0;
    double step = 0.0;
};

MPESamplerVoice::Played MPESamplerVoice::playSamples (Stretch stretch, const VoiceChannels& channels, bool steadyFrequency)
{
    // A note-off sample waits in silence, its position held, while the key is down.
    const bool sounding = ! (loopMode == MPESamplerSound::noteOff && playState == 1);
    Played played { false, stretch.start };

    forEachPlayingSample ([&] (PlayingSample& playing, const Sample& sample)
    {
        const bool hasFrames = playing.position < (double) sample.length;

        // A skipped sample does not move; its loop values still advance.
        if (! hasFrames || ! sounding)
        {
            played.anyFrames = played.anyFrames || hasFrames;
            playing.loopStart.skip (stretch.length());
            playing.loopEnd.skip (stretch.length());
            playing.loopFade.skip (stretch.length());
            return;
        }

        played.anyFrames = true;
        played.soundedEnd = juce::jmax (played.soundedEnd, playSample (playing, sample, stretch, channels, steadyFrequency));
    });

    return played;
}

int MPESamplerVoice::playSample (PlayingSample& playing, const Sample& sample, Stretch stretch,
                                 const VoiceChannels& channels, bool steadyFrequency)
{
    // Each voice channel's sample channel: a mono sample feeds every channel,
    // the right channel of a stereo one also those above 1.
    const auto lastSampleChannel = sample.buffer.getNumChannels() - 1;

    for (int c = 0; c < channels.numChannels; ++c)
        sampleChannels[(size_t) c] = sample.channelPointers[(size_t) juce::jmin (c, lastSampleChannel)];

    SamplePlayback playback (*this, playing, sample, channels, steadyFrequency);

    const auto stop = channels.mono            ? playback.play<Feeding::monoVoice> (stretch.start, stretch.end)
                    : lastSampleChannel == 0   ? playback.play<Feeding::monoSample> (stretch.start, stretch.end)
                                               : playback.play<Feeding::eachChannel> (stretch.start, stretch.end);
    playback.finish (stop, stretch.end);
    return stop;
}

//==============================================================================
void MPESamplerVoice::runEffects (Stretch sounded, const VoiceChannels& channels)
{
    // Each effect over the whole run, in list order.
    frameView.channels.resize ((size_t) channels.numChannels);     // within the capacity reserved at preparation

    for (int c = 0; c < channels.numChannels; ++c)
        frameView.channels[(size_t) c] = channels.channels[c] + sounded.start;

    frameView.numSamples = sounded.length();
    frameView.sourceIndex = sounded.start;

    for (auto& effect : effects)
        if (effect != nullptr)
            effect->processAudio (frameView);
}

template <typename OutputType>
void MPESamplerVoice::addToOutput (juce::AudioBuffer<OutputType>& output, Stretch sounded, const VoiceChannels& channels) const
{
    auto* const* outputChannels = output.getArrayOfWritePointers();

    for (int c = 0; c < channels.numOutput; ++c)
        addFrames (outputChannels[c] + sounded.start, channels.channels[channels.mono ? 0 : c] + sounded.start, sounded.length());
}
