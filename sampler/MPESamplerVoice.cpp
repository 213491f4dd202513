#include "sampler/MPESamplerVoice.h"

#include "dsp/Simd.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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

   #if ONDARA_SSE2
    /** The interpolation stencils of four successive frames, one frame per
        lane: the same arithmetic as MPESamplerVoice::Stencil, lane by lane. */
    struct FourStencils
    {
        /** Without the bounds, (int) x is taken as it is: right where every x
            is at least 2 and at most the length. */
        template <bool bounded>
        FourStencils (double p0, double p1, double p2, double p3, int length, std::bool_constant<bounded>) noexcept
        {
            const auto x = _mm_movelh_ps (_mm_cvtpd_ps (_mm_set_pd (p1, p0)), _mm_cvtpd_ps (_mm_set_pd (p3, p2)));

            // n = jmax (2, jmin ((int) x, length)), with compare-and-select
            // (SSE2 has no integer min or max).
            const auto select = [] (__m128i mask, __m128i a, __m128i b)
            {
                return _mm_or_si128 (_mm_and_si128 (mask, a), _mm_andnot_si128 (mask, b));
            };

            const auto len = _mm_set1_epi32 (length), two = _mm_set1_epi32 (2);
            auto n = _mm_cvttps_epi32 (x);

            if constexpr (bounded)
            {
                n = select (_mm_cmpgt_epi32 (n, len), len, n);
                n = select (_mm_cmplt_epi32 (n, two), two, n);
            }
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (first), _mm_sub_epi32 (n, two));

            const auto nf = _mm_cvtepi32_ps (n);
            const auto d0 = _mm_sub_ps (x, _mm_sub_ps (nf, _mm_set1_ps (2.0f)));
            const auto d1 = _mm_sub_ps (x, _mm_sub_ps (nf, _mm_set1_ps (1.0f)));
            const auto d2 = _mm_sub_ps (x, nf);
            const auto d3 = _mm_sub_ps (x, _mm_add_ps (nf, _mm_set1_ps (1.0f)));

            constexpr float sixth = 1.0f / 6.0f;
            const auto d01 = _mm_mul_ps (d0, d1);
            const auto d23 = _mm_mul_ps (d2, d3);
            w0 = _mm_mul_ps (_mm_mul_ps (d1, d23), _mm_set1_ps (-sixth));
            w1 = _mm_mul_ps (_mm_mul_ps (d0, d23), _mm_set1_ps (0.5f));
            w2 = _mm_mul_ps (_mm_mul_ps (d01, d3), _mm_set1_ps (-0.5f));
            w3 = _mm_mul_ps (_mm_mul_ps (d01, d2), _mm_set1_ps (sixth));
        }

        /** The four frames' interpolated values of one channel. */
        __m128 apply (const float* frames) const noexcept
        {
            auto t0 = _mm_loadu_ps (frames + first[0]);
            auto t1 = _mm_loadu_ps (frames + first[1]);
            auto t2 = _mm_loadu_ps (frames + first[2]);
            auto t3 = _mm_loadu_ps (frames + first[3]);
            _MM_TRANSPOSE4_PS (t0, t1, t2, t3);     // now t_k holds tap k of the four frames

            return _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (t0, w0), _mm_mul_ps (t1, w1)),
                                           _mm_mul_ps (t2, w2)),
                               _mm_mul_ps (t3, w3));
        }

        alignas (16) int first[4];
        __m128 w0, w1, w2, w3;
    };

    /** The steady run of one sample, four frames at a time: each frame's
        interpolated value times the gain, times the frame's amplitude, added
        into the voice's channels. Everything the loop touches comes in by value,
        so that the stores, which may alias anything, do not force the position
        and the pointers back to memory at every frame. */
    struct SteadyQuads
    {
        double step;
        int length;
        float gain;
        const float* amps;
        int numChannels;

        static void addTo (float* channel, __m128 y) noexcept
        {
            _mm_storeu_ps (channel, _mm_add_ps (_mm_loadu_ps (channel), y));
        }

        template <bool bounded>
        FourStencils next (double& position) const noexcept
        {
            const auto p1 = position + step;
            const auto p2 = p1 + step;
            const auto p3 = p2 + step;
            const FourStencils stencils (position, p1, p2, p3, length, std::bool_constant<bounded>());
            position = p3 + step;
            return stencils;
        }

        /** One sample channel per voice channel; returns the position after the run. */
        double addStereo (double position, int first, int numQuads, const float* const* sampleChannels, float* const* voiceChannels) const noexcept
        {
            // A steady run moves forward and stays below the length. Starting
            // at frame 2 or later, in a sample whose length a float holds
            // exactly, every x then lies within [2, length]: the bounds would
            // change nothing.
            if (position >= 2.0 && length <= (1 << 24))
                return addStereo<false> (position, first, numQuads, sampleChannels, voiceChannels);

            return addStereo<true> (position, first, numQuads, sampleChannels, voiceChannels);
        }

        double addMono (double position, int first, int numQuads, const float* frames, float* const* voiceChannels, int numOut) const noexcept
        {
            if (position >= 2.0 && length <= (1 << 24))
                return addMono<false> (position, first, numQuads, frames, voiceChannels, numOut);

            return addMono<true> (position, first, numQuads, frames, voiceChannels, numOut);
        }

        template <bool bounded>
        double addStereo (double position, int first, int numQuads, const float* const* sampleChannels, float* const* voiceChannels) const noexcept
        {
            const auto vGain = _mm_set1_ps (gain);

            if (numChannels == 2)
            {
                const float* const left = sampleChannels[0];
                const float* const right = sampleChannels[1];
                float* const outLeft = voiceChannels[0];
                float* const outRight = voiceChannels[1];

                for (int q = 0, i = first; q < numQuads; ++q, i += 4)
                {
                    const auto stencils = next<bounded> (position);
                    const auto amp = _mm_loadu_ps (amps + i);
                    addTo (outLeft + i, _mm_mul_ps (_mm_mul_ps (stencils.apply (left), vGain), amp));
                    addTo (outRight + i, _mm_mul_ps (_mm_mul_ps (stencils.apply (right), vGain), amp));
                }

                return position;
            }

            for (int q = 0, i = first; q < numQuads; ++q, i += 4)
            {
                const auto stencils = next<bounded> (position);
                const auto amp = _mm_loadu_ps (amps + i);

                for (int c = 0; c < numChannels; ++c)
                    addTo (voiceChannels[c] + i, _mm_mul_ps (_mm_mul_ps (stencils.apply (sampleChannels[c]), vGain), amp));
            }

            return position;
        }

        /** One sample channel into the first numOut voice channels. */
        template <bool bounded>
        double addMono (double position, int first, int numQuads, const float* frames, float* const* voiceChannels, int numOut) const noexcept
        {
            const auto vGain = _mm_set1_ps (gain);

            if (numOut == 1)
            {
                float* const out = voiceChannels[0];

                for (int q = 0, i = first; q < numQuads; ++q, i += 4)
                {
                    const auto stencils = next<bounded> (position);
                    addTo (out + i, _mm_mul_ps (_mm_mul_ps (stencils.apply (frames), vGain), _mm_loadu_ps (amps + i)));
                }

                return position;
            }

            for (int q = 0, i = first; q < numQuads; ++q, i += 4)
            {
                const auto stencils = next<bounded> (position);
                const auto y = _mm_mul_ps (_mm_mul_ps (stencils.apply (frames), vGain), _mm_loadu_ps (amps + i));

                for (int c = 0; c < numOut; ++c)
                    addTo (voiceChannels[c] + i, y);
            }

            return position;
        }
    };
   #endif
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
    loopStarts.reserve (n);
    loopEnds.reserve (n);
    loopFades.reserve (n);
    positions.reserve (n);
    directions.reserve (n);
    inLoop.reserve (n);
    crossFading.reserve (n);
}

void MPESamplerVoice::resizePlayingLists (size_t numPlaying)
{
    loopStarts.resize (numPlaying);
    loopEnds.resize (numPlaying);
    loopFades.resize (numPlaying);
    positions.resize (numPlaying);
    directions.resize (numPlaying);
    inLoop.resize (numPlaying);
    crossFading.resize (numPlaying);
}

//==============================================================================
void MPESamplerVoice::noteStarted()
{
    if (sound == nullptr)
        return;

    sound->getSamplesToPlay (playingIndices);
    resizePlayingLists (playingIndices.size());

    for (size_t j = 0; j < playingIndices.size(); ++j)
    {
        const auto& sample = *sound->samples[(size_t) playingIndices[j]];

        loopStarts[j].setCurrentAndTargetValue ((double) sample.loopStart);
        loopEnds[j].setCurrentAndTargetValue ((double) sample.loopEnd);
        loopFades[j].setCurrentAndTargetValue ((double) sample.loopFade);

        loopStarts[j].reset (currentSampleRate, smoothingTime);
        loopEnds[j].reset (currentSampleRate, smoothingTime);
        loopFades[j].reset (currentSampleRate, smoothingTime);

        inLoop[j] = false;
        crossFading[j] = false;
        positions[j] = 0.0;
        directions[j] = forward;
    }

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
MPESamplerVoice::Stencil::Stencil (const Sample& sample, double position) noexcept
{
    const auto x = (float) position;
    // In exact arithmetic n + 1 never passes length; the float position of a
    // very long sample may round up, so keep the stencil inside the buffer.
    // The lower bound comes last: a sample of one frame still reads frames
    // 0 to 3, the frame and its silent padding.
    const auto n = juce::jmax (2, juce::jmin ((int) x, sample.length));

    const auto nf = (float) n;
    const auto d0 = x - (nf - 2.0f);
    const auto d1 = x - (nf - 1.0f);
    const auto d2 = x - nf;
    const auto d3 = x - (nf + 1.0f);

    // The Lagrange basis polynomials of the abscissae n-2 .. n+1, whose
    // denominators are -6, 2, -2 and 6, sharing their products of two.
    constexpr float sixth = 1.0f / 6.0f;
    const auto d01 = d0 * d1;
    const auto d23 = d2 * d3;
    first = n - 2;
    w0 = d1 * d23 * -sixth;
    w1 = d0 * d23 * 0.5f;
    w2 = d01 * d3 * -0.5f;
    w3 = d01 * d2 * sixth;
}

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

    envelopes[0].setParameters (sound->adsr);

    const auto numPlaying = playingIndices.size();

    for (size_t j = 0; j < numPlaying; ++j)
    {
        const auto& sample = *sound->samples[(size_t) playingIndices[j]];
        loopStarts[j].setTargetValue ((double) sample.loopStart);
        loopEnds[j].setTargetValue ((double) sample.loopEnd);
        loopFades[j].setCurrentAndTargetValue ((double) sample.loopFade);
    }

    const auto endSample = startSample + numSamples;

    // 1. Per-note sources, frequency, envelopes and amplitude for every frame,
    // each over the whole stretch. The note ends once its amplitude envelope
    // is idle; idle lasts, so its state after the stretch tells.
    auto* envelopeA = envelopeSources[0]->buffer.data();
    auto* envelopeB = envelopeSources[1]->buffer.data();
    auto* amps = amplitudes.data();
    auto* frequencies = frameFrequencies.data();

    // A smoothed value that stands still writes its value over the whole
    // stretch, or nothing when the buffer already holds it there.
    const auto writeSmoothed = [startSample, endSample] (juce::SmoothedValue<double>& value, auto* buffer, auto& run)
    {
        using Value = std::remove_pointer_t<decltype (buffer)>;

        if (! value.isSmoothing())
        {
            run.fill (buffer, (Value) value.getTargetValue(), startSample, endSample);
        }
        else
        {
            for (int i = startSample; i < endSample; ++i)
                buffer[i] = (Value) value.getNextValue();

            run.varied (startSample);
        }
    };

    const bool steadyFrequency = ! smoothedFrequency.isSmoothing();

    writeSmoothed (smoothedPressure, pressureSource->buffer.data(), pressureRun);
    writeSmoothed (smoothedTimbre, timbreSource->buffer.data(), timbreRun);
    writeSmoothed (smoothedVelocity, velocitySource->buffer.data(), velocityRun);
    writeSmoothed (smoothedNote, noteSource->buffer.data(), noteRun);
    writeSmoothed (smoothedFrequency, frequencies, frequencyRun);

    // An envelope that sustains or is idle holds one level over the stretch.
    float* const envelopeBuffers[] = { envelopeA, envelopeB };
    for (int e = 0; e < 2; ++e)
    {
        auto& envelope = envelopes[(size_t) e];

        if (envelope.state == ADSR::sustain || envelope.state == ADSR::idle)
        {
            if (envelope.state == ADSR::sustain)
                envelope.envelopeValue = envelope.parameters.sustain;

            envelopeRuns[e].fill (envelopeBuffers[e], envelope.state == ADSR::idle ? 0.0f : envelope.envelopeValue,
                                  startSample, endSample);
        }
        else
        {
            envelope.fill (envelopeBuffers[e] + startSample, numSamples);
            envelopeRuns[e].varied (startSample);
        }
    }

    const bool endsInThisCall = envelopes[0].state == ADSR::idle;

    // The level reads its source (the pressure) at each frame. While the
    // pressure holds one value over the stretch and the level does not ramp,
    // every frame's level is that one value.
    if (numSamples > 0 && pressureRun.end >= endSample && ! level.isSmoothing (0))
    {
        float steadyLevel = 0.0f;
        level.fillModulatedValues (0, endSample - 1, 1, &steadyLevel);

        for (int i = startSample; i < endSample; ++i)
            amps[i] = envelopeA[i] * steadyLevel;
    }
    else
    {
        level.fillModulatedValues (0, startSample, numSamples, amps + startSample);

        for (int i = startSample; i < endSample; ++i)
            amps[i] = envelopeA[i] * amps[i];
    }

    // 2. The playing samples, each over the whole stretch, summed into the
    // voice's buffer. While every playing sample is mono the voice works on one
    // channel and spreads it to the output channels at the end. A note-off
    // sample waits in silence, its position held, while the key is down.
    const auto numOutputChannels = juce::jmin (output.getNumChannels(), voiceBuffer.getNumChannels());

    if (numOutputChannels <= 0)
        return;

    bool monoVoice = true;
    for (size_t j = 0; j < numPlaying; ++j)
        monoVoice = monoVoice && sound->samples[(size_t) playingIndices[j]]->buffer.getNumChannels() == 1;

    const auto numVoiceChannels = monoVoice ? 1 : numOutputChannels;
    auto* const* voiceChannels = voiceBuffer.getArrayOfWritePointers();

    for (int c = 0; c < numVoiceChannels; ++c)
        juce::FloatVectorOperations::clear (voiceChannels[c] + startSample, numSamples);

    const bool sounding = ! (loopMode == MPESamplerSound::noteOff && playState == 1);
    bool anyFrames = false;
    int soundedEnd = startSample;       // every sounding sample sounds from startSample on

    for (size_t j = 0; j < numPlaying; ++j)
    {
        const auto& sample = *sound->samples[(size_t) playingIndices[j]];
        const auto length = (double) sample.length;
        auto& ls = loopStarts[j];
        auto& le = loopEnds[j];
        auto& lf = loopFades[j];

        // A skipped sample does not move; its loop values still advance.
        if (positions[j] >= length || ! sounding)
        {
            anyFrames = anyFrames || positions[j] < length;
            ls.skip (numSamples);
            le.skip (numSamples);
            lf.skip (numSamples);
            continue;
        }

        anyFrames = true;

        // Each voice channel's sample channel: a mono sample feeds every
        // channel, the right channel of a stereo one also those above 1.
        const auto numSampleChannels = sample.buffer.getNumChannels();
        const auto lastSampleChannel = numSampleChannels - 1;

        for (int c = 0; c < numVoiceChannels; ++c)
            sampleChannels[(size_t) c] = sample.channelPointers[(size_t) juce::jmin (c, lastSampleChannel)];

        const auto fileRateRatio = sample.fileSampleRate / currentSampleRate;
        const auto gain = sample.gain;

        // Loop points never change after loading, so their smoothers normally
        // stand still and can be read once.
        const bool steadyLoop = ! ls.isSmoothing() && ! le.isSmoothing() && ! lf.isSmoothing();
        auto loopStart = ls.getTargetValue();
        auto loopEnd = le.getTargetValue();
        auto loopFade = lf.getTargetValue();

        auto position = positions[j];
        auto direction = directions[j];
        bool isInLoop = inLoop[j];
        bool isCrossFading = crossFading[j];
        double stepFrequency = -1.0;
        double step = 0.0;
        int i = startSample;

        // The frames of one sample, for one way of feeding the voice's channels:
        // each frame interpolated once per sample channel.
        const auto renderFrames = [&] (auto feeding)
        {
            constexpr int mode = decltype (feeding)::value;     // 0 mono voice, 1 mono sample, 2 stereo sample
            auto* const out0 = voiceChannels[0];
            const auto* const frames0 = sampleChannels[0];

            for (; i < endSample; ++i)
            {
                // The usual stretch, forward at a steady pitch and far from any
                // loop point or the end: no test per frame but the interpolation.
                if (steadyLoop && steadyFrequency && ! isCrossFading && direction == forward)
                {
                    if (stepFrequency < 0.0)
                    {
                        stepFrequency = frequencies[i];
                        step = fileRateRatio * (stepFrequency / sample.rootFrequency);
                    }

                    // Every position of the run stays two steps short of the
                    // first place where the frame-by-frame loop below would
                    // turn, jump or stop.
                    const auto limit = loopMode == MPESamplerSound::forward ? juce::jmin (length, loopEnd - loopFade)
                                     : loopMode == MPESamplerSound::pingPong ? juce::jmin (length, loopEnd)
                                                                             : length;
                    const auto room = step > 0.0 ? (limit - position) / step - 2.0 : -1.0;
                    const auto safe = room > 0.0 ? (int) juce::jmin (room, (double) (endSample - i)) : 0;

                    if (safe > 0)
                    {
                        const auto last = i + safe;

                       #if ONDARA_SSE2
                        // Four frames at a time: the same positions, stencils
                        // and sums as the loop below, in the lanes of a register.
                        if (const auto numQuads = (last - i) / 4; numQuads > 0)
                        {
                            const SteadyQuads quads { step, sample.length, gain, amps, numVoiceChannels };

                            if constexpr (mode == 2)
                                position = quads.addStereo (position, i, numQuads, sampleChannels.data(), voiceChannels);
                            else
                                position = quads.addMono (position, i, numQuads, frames0, voiceChannels, mode == 0 ? 1 : numVoiceChannels);

                            i += 4 * numQuads;
                        }
                       #endif

                        for (; i < last; ++i)
                        {
                            const Stencil stencil (sample, position);

                            if constexpr (mode == 2)
                            {
                                for (int c = 0; c < numVoiceChannels; ++c)
                                    voiceChannels[c][i] += stencil.apply (sampleChannels[(size_t) c]) * gain * amps[i];
                            }
                            else
                            {
                                const auto y = stencil.apply (frames0) * gain * amps[i];

                                if constexpr (mode == 0)
                                    out0[i] += y;
                                else
                                    for (int c = 0; c < numVoiceChannels; ++c)
                                        voiceChannels[c][i] += y;
                            }

                            position += step;
                        }

                        if (loopStart <= position && position <= loopEnd)
                            isInLoop = true;

                        if (i >= endSample)
                            break;
                    }
                }

                if (! steadyLoop)
                {
                    loopStart = ls.getNextValue();
                    loopEnd = le.getNextValue();
                    loopFade = lf.getNextValue();
                }

                if (position >= length)
                    break;      // past its end the sample stays silent for the rest of the call

                // The loop's cross-fade: just after a forward jump, blend from the
                // frames the loop skipped (past loopEnd - loopFade) into the frames
                // after the loop start, with a weight rising from 0 to 1 across the fade.
                const auto jumpDistance = loopEnd - loopFade - loopStart;

                if (isCrossFading && position > loopStart + loopFade)
                    isCrossFading = false;

                const Stencil stencil (sample, position);
                const auto amp = amps[i];

                if (isCrossFading)
                {
                    const Stencil skipped (sample, position + jumpDistance);
                    const auto weight = (float) ((position - loopStart) / loopFade);

                    const auto blend = [&] (const float* frames)
                    {
                        return weight * stencil.apply (frames) + (1.0f - weight) * skipped.apply (frames);
                    };

                    if constexpr (mode == 2)
                    {
                        for (int c = 0; c < numVoiceChannels; ++c)
                            voiceChannels[c][i] += blend (sampleChannels[(size_t) c]) * gain * amp;
                    }
                    else
                    {
                        const auto y = blend (frames0) * gain * amp;

                        if constexpr (mode == 0)
                            out0[i] += y;
                        else
                            for (int c = 0; c < numVoiceChannels; ++c)
                                voiceChannels[c][i] += y;
                    }
                }
                else
                {
                    if constexpr (mode == 2)
                    {
                        for (int c = 0; c < numVoiceChannels; ++c)
                            voiceChannels[c][i] += stencil.apply (sampleChannels[(size_t) c]) * gain * amp;
                    }
                    else
                    {
                        const auto y = stencil.apply (frames0) * gain * amp;

                        if constexpr (mode == 0)
                            out0[i] += y;
                        else
                            for (int c = 0; c < numVoiceChannels; ++c)
                                voiceChannels[c][i] += y;
                    }
                }

                // Advance, and loop. The step changes only with the frequency.
                if (frequencies[i] != stepFrequency)
                {
                    stepFrequency = frequencies[i];
                    step = fileRateRatio * (stepFrequency / sample.rootFrequency);
                }

                const auto signedStep = direction == backward ? -step : step;
                position += signedStep;

                if (loopStart <= position && position <= loopEnd)
                    isInLoop = true;

                if (! isInLoop)
                    continue;

                if (loopMode == MPESamplerSound::forward)
                {
                    if (position > loopEnd - loopFade)
                    {
                        position -= jumpDistance;
                        isCrossFading = loopFade > 0.0;
                    }
                }
                else if (loopMode == MPESamplerSound::pingPong)
                {
                    // A step longer than half the loop would turn the
                    // position out past the loop's other end (far below the
                    // sample's start at a wild pitch): it turns at most to that end.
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
        };

        if (monoVoice)
            renderFrames (std::integral_constant<int, 0>());
        else if (numSampleChannels == 1)
            renderFrames (std::integral_constant<int, 1>());
        else
            renderFrames (std::integral_constant<int, 2>());

        soundedEnd = juce::jmax (soundedEnd, i);

        if (! steadyLoop && i < endSample)
        {
            const auto remaining = endSample - i - 1;
            ls.skip (remaining);
            le.skip (remaining);
            lf.skip (remaining);
        }

        positions[j] = position;
        directions[j] = direction;
        inLoop[j] = isInLoop;
        crossFading[j] = isCrossFading;
    }

    // 3. The voice's effects over the sounded frames, each effect over the
    // whole run in list order, then the output.
    const auto numSounded = soundedEnd - startSample;

    if (numSounded > 0)
    {
        frameView.channels.resize ((size_t) numVoiceChannels);     // within the capacity reserved at preparation

        for (int c = 0; c < numVoiceChannels; ++c)
            frameView.channels[(size_t) c] = voiceChannels[c] + startSample;

        frameView.numSamples = numSounded;
        frameView.sourceIndex = startSample;

        for (auto& effect : effects)
            if (effect != nullptr)
                effect->processAudio (frameView);

        auto* const* outputChannels = output.getArrayOfWritePointers();

        for (int c = 0; c < numOutputChannels; ++c)
            addFrames (outputChannels[c] + startSample, voiceChannels[monoVoice ? 0 : c] + startSample, numSounded);
    }

    // The note ends when its envelope has gone idle, or when no playing sample
    // had frames left; the rest of the stretch has still been rendered.
    if (endsInThisCall || ! anyFrames)
        endNote();
}
