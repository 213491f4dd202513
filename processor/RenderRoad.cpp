#include "processor/PluginProcessor.h"
#include "processor/ParameterIds.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace juce;
namespace P = ParameterIds;

namespace
{
    /** LFO shape choice to oscillator waveform: sine, triangle, square, rising ramp. */
    int waveformForShape (int shape) noexcept
    {
        constexpr int waveforms[] = { 0, 1, 2, 4 };
        return waveforms[jlimit (0, 3, shape)];
    }

    /** A voice's own low-pass filter, set up for the render road's rate and
        block size; the processor feeds its cutoff and resonance every block. */
    std::shared_ptr<Ondara::StateVariableFilter<float>> makeVoiceFilter (double rate, int blockSize, int numChannels)
    {
        auto filter = std::make_shared<Ondara::StateVariableFilter<float>>();
        filter->setup (rate, blockSize, numChannels, 2);
        filter->enabled = 1;
        filter->filter.setType (dsp::StateVariableTPTFilterType::lowpass);
        return filter;
    }

    constexpr float levelFloorDb = -100.0f;

    /** A tail in the chain's output at or below this magnitude (-140 dB)
        counts as died away: a note that follows and peaks at -20 dB or
        louder is the same, within a millionth of its peak, with or without it. */
    constexpr float tailFloor = 1.0e-7f;

    /** The reverb's own tail, which the mix may keep out of the output now
        and let through later, counts as died away at the meter's floor
        (-100 dB). (The framework reverb keeps its delay lines from going
        denormal by rounding, so its tail settles into a faint pattern of
        about -120 dB that never ends.) */
    constexpr float hiddenTailFloor = 1.0e-5f;

    /** How long the output stays quiet before the chain goes idle: longer
        than the reverb's longest delay line, so that a tail between two of
        its echoes is not taken for silence. */
    constexpr double quietSecondsBeforeIdle = 0.2;

    /** What one pass over a block finds: whether every sample is exactly 0,
        and whether every sample is a finite number. Integer operations on the
        bits, without a branch per sample. */
    struct BlockScan
    {
        bool silent, finite;
    };

    BlockScan scanBlock (const float* const* channels, int numChannels, int numSamples) noexcept
    {
        std::uint32_t anyBits = 0, exponentCarry = 0;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* samples = channels[c];

            for (int i = 0; i < numSamples; ++i)
            {
                std::uint32_t bits;
                std::memcpy (&bits, samples + i, sizeof (bits));
                anyBits |= bits & 0x7fffffffu;
                // An exponent of all ones (infinity, NaN) carries into the sign bit.
                exponentCarry |= (bits & 0x7f800000u) + 0x00800000u;
            }
        }

        return { anyBits == 0, (exponentCarry & 0x80000000u) == 0 };
    }

    /** Clears the first numSamples of every channel. The effects write through
        pointers of their own, so the buffer's "is clear" flag cannot be
        trusted: this clears whatever the flag says, and clears the flag. */
    void clearSamples (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (c), numSamples);
    }

    /** The largest magnitude among the first numSamples of every channel, read
        from the samples themselves (not from the "is clear" flag). */
    float peakOf (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
    {
        float peak = 0.0f;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (c), numSamples);
            peak = juce::jmax (peak, -range.getStart(), range.getEnd());
        }

        return peak;
    }

    /** The value a parameter gives at the block's last frame, published the way
        a processed block leaves it; its ramps have ended. */
    void takeValueAtEnd (Ondara::ModulationParameter<float>& p, int numRenderSamples)
    {
        p.getNextModulatedParameterValue (0, juce::jmax (0, numRenderSamples - 1));
    }

    /** A modulated parameter's last value for channel 0, within its range. */
    float clampedLastValue (const Ondara::ModulationParameter<float>& p) noexcept
    {
        return jlimit (p.minValue, p.maxValue, p.lastValues.empty() ? 0.0f : p.lastValues.front());
    }
}

//==============================================================================
void HalcyraAudioProcessor::prepareToPlay (double sr, int bs)
{
    bs = jmax (1, bs);

    {
        // A host restore on another thread waits until Init is in, so that
        // the restored settings always come last.
        const ScopedLock restoreOrder (firstLoadLock);

        if (firstLoad.exchange (false))
            loadPreset ("Init", false);
    }

    const auto* mainBus = getBus (false, 0);
    const int n = mainBus != nullptr ? mainBus->getNumberOfChannels() : 0;
    const int totalOutputs = getTotalNumOutputChannels();

    hostSampleRate = sr;
    preparedBlockSize = bs;
    oversamplingFactor = 2;
    oversampledRate = sr + sr;
    oversampledBlockSize = bs * 2;

    oversampling = std::make_unique<dsp::Oversampling<float>> ((size_t) jmax (1, n), 1,
                                                               dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                               true, false);
    oversampling->initProcessing ((size_t) bs);
    oversampling->reset();

    renderBuffer.setSize (jmax (1, n), oversamplingFactor * bs);
    renderBuffer.clear();

    chainView.channels.clear();
    for (int ch = 0; ch < renderBuffer.getNumChannels(); ++ch)
        chainView.channels.push_back (renderBuffer.getWritePointer (ch));

    if (folderCheckJob == nullptr)
        folderCheckJob = std::make_unique<FolderCheckJob> (sampleDownloader);

    // Every voice gets its own low-pass filter from the loader, on the thread
    // that prepares or loads the voices: the audio thread only picks them up.
    if (! samplerLoader.prepareVoiceEffects)
        samplerLoader.prepareVoiceEffects = [] (MPESamplerVoice& voice, double rate, int blockSize, int numChannels)
        {
            voice.effects.clear();
            voice.effects.push_back (makeVoiceFilter (rate, blockSize, numChannels));
        };

    // A load on the loader thread replaces the voices. While one is queued or
    // running the voices are not touched here: the loader takes the settings
    // at once and prepares the voices after its jobs, on its own thread. Only
    // processBlock queues loads, and it never overlaps this call.
    const bool loaderBusy = samplerLoader.threadPool->getNumJobs() > 0;

    if (loaderBusy)
        samplerLoader.prepareToPlayThreaded (oversampledRate, oversampledBlockSize, n);
    else
        samplerLoader.prepareToPlay (oversampledRate, oversampledBlockSize, n);

    drive.setup (oversampledRate, oversampledBlockSize, n, 2);

    bitcrush.setup (oversampledRate, oversampledBlockSize, totalOutputs, 2);
    bitcrush.bits.minValue = 1.0f;
    bitcrush.bits.maxValue = 32.0f;

    decimation.setup (oversampledRate, oversampledBlockSize, totalOutputs, 2);
    decimation.rate.minValue = 40.0f;
    decimation.rate.maxValue = 96000.0f;

    reverb.setup (oversampledRate, oversampledBlockSize, totalOutputs, 2);

    for (auto* lfo : { &lfoA, &lfoB })
    {
        *lfo = std::make_shared<Ondara::WaveModulator<float>>();
        (*lfo)->setup (oversamplingFactor * bs, oversamplingFactor * sr);
        (*lfo)->oscillator.waveform = 0;
    }

    lfoSmoother.prepare ({ oversamplingFactor * sr, (uint32) (oversamplingFactor * bs), 2 });
    lfoSmoother.setType (dsp::FirstOrderTPTFilterType::lowpass);
    lfoSmoother.setCutoffFrequency (500.0f);
    lfoSmoother.reset();
    lfoHeard[0] = lfoHeard[1] = true;   // a slot that reads an LFO from the start hears it from phase 0

    levelFollower.prepare ({ sr, (uint32) bs, (uint32) jmax (1, n) });
    levelFollower.setAttackTime (0.0f);
    levelFollower.setReleaseTime (500.0f);
    levelFollower.setLevelCalculationType (dsp::BallisticsFilterLevelCalculationType::peak);
    levelFollower.reset();

    outputGain.prepare ({ sr, (uint32) bs, (uint32) jmax (1, n) });
    outputGain.setRampDurationSeconds (0.1);

    // Room for a block's MIDI at twice the rate, and for the pieces of an
    // over-long host block.
    scaledMidi.ensureSize (8192);
    chunkMidi.ensureSize (8192);
    voiceFilters.reserve (512);

    // The voices' new filters: picked up here, or, while the loader is busy,
    // by the first block after its jobs.
    voiceFilters.clear();
    firstVoice = nullptr;

    if (! loaderBusy)
        setupFilters (false);

    // Everything above starts from silence.
    idleRateValues.assign ((size_t) oversampledBlockSize, 0.0f);
    chainIdle = true;
    quietSamples = 0;

    // The instrument files, ready for a request from the audio thread.
    for (size_t i = 0; i < instrumentFiles.size(); ++i)
        instrumentFiles[i] = sampleDownloader.sampleDirectory.getChildFile (instrumentNames[(int) i] + ".xml");
}

void HalcyraAudioProcessor::releaseResources() {}

//==============================================================================
void HalcyraAudioProcessor::processBlock (AudioBuffer<float>& buffer, MidiBuffer& midi)
{
    ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    transportFollowed = false;

    // Some wrappers hand over blocks longer than the prepared maximum; render
    // those in pieces so that no buffer is ever overrun.
    if (preparedBlockSize <= 0 || numSamples <= preparedBlockSize)
    {
        renderBlock (buffer, midi, 0);
        return;
    }

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int length = jmin (preparedBlockSize, numSamples - start);
        AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

        chunkMidi.clear();
        for (const auto metadata : midi)
            if (metadata.samplePosition >= start && metadata.samplePosition < start + length)
                chunkMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition - start);

        renderBlock (chunk, chunkMidi, start);
    }
}

void HalcyraAudioProcessor::requestInstrument (int index)
{
    instrumentLoaded = false;

    // Let go of the voices' filters before the load can start: it deletes the
    // voices on its own thread, and with them the filters' last owners.
    voiceFilters.clear();
    firstVoice = nullptr;

    if (index >= 0 && index < (int) instrumentFiles.size())
        samplerLoader.LoadFromFileThreaded (instrumentFiles[(size_t) index], instrumentLoaded);

    currentInstrument = (int16) index;
}

void HalcyraAudioProcessor::renderBlock (AudioBuffer<float>& buffer, MidiBuffer& midi, int offsetInHostBlock)
{
    const int numSamples = buffer.getNumSamples();

    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (oversampling == nullptr)
    {
        levelLeft = levelFloorDb;
        levelRight = levelFloorDb;
        return;
    }

    // Note-offs of a silent block are kept, so that no note hangs.
    auto keepNoteOffs = [&]
    {
        for (const auto metadata : midi)
            pendingNoteOffs.keepIfNoteOff (metadata.getMessage());
    };

    auto silent = [&]
    {
        keepNoteOffs();
        followSilence (buffer);
    };

    // The first look at the sample folder happens on the loader thread; stay
    // silent until it has a result. (prepareToPlay made the job.)
    if (! folderCheckQueued)
    {
        folderCheckQueued = true;
        samplerLoader.threadPool->addJob (folderCheckJob.get(), false);
        return silent();
    }

    if (! folderCheckJob->hasFinished() || ! sampleDownloader.validateFiles (false))
        return silent();

    const auto instrument = (int16) (int) raw (P::inst);
    if (instrument != currentInstrument)
        requestInstrument (instrument);

    if (! instrumentLoaded.load() || samplerLoader.threadPool->getNumJobs() > 0)
        return silent();

    // The play head tells the position of the host block's start, so a later
    // piece of a split block continues from the piece before it.
    if (offsetInHostBlock > 0 && transportFollowed)
    {
        transport.continueWith (numSamples);
    }
    else
    {
        transport.followTransport (getPlayHead(), numSamples, offsetInHostBlock);
        transportFollowed = true;
    }

    const int numRenderSamples = numSamples * oversamplingFactor;
    clearSamples (renderBuffer, numRenderSamples);

    feedLfos (numRenderSamples);
    setupFilters (false);

    if (samplerLoader.sampler.getSampleRate() > 0.0)
    {
        scaledMidi.clear();
        pendingNoteOffs.moveTo (scaledMidi);

        for (const auto metadata : midi)
            scaledMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition * oversamplingFactor);

        samplerLoader.sampler.renderNextBlock (renderBuffer, scaledMidi, 0, numRenderSamples);
    }
    else
    {
        keepNoteOffs();
    }

    // While the chain is idle, a render of exact silence needs no chain: its
    // states are empty, and silence through it stays silence.
    // The chain's settings reach their targets at once while it is idle, also
    // in the block whose render wakes it: nothing before its sound heard them
    // move. (Without skipping, the chain runs on, with its ramps ended all the same.)
    const bool settleRamps = chainIdle;

    if (chainIdle)
    {
        if (scanBlock (renderBuffer.getArrayOfReadPointers(), renderBuffer.getNumChannels(), numRenderSamples).silent)
        {
            if (idleSkipping)
                return finishIdleBlock (buffer, numRenderSamples);
        }
        else
        {
            chainIdle = false;
        }
    }

    // The oversampler's input is silent (the host block, cleared above): this
    // only gives the oversampled block that the render is copied into.
    dsp::AudioBlock<float> hostBlock (buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels(), (size_t) numSamples);
    auto oversampledBlock = oversampling->processSamplesUp (hostBlock);

    runEffectChain (numRenderSamples, false, settleRamps);

    oversampledBlock.copyFrom (renderBuffer, 0, 0, (size_t) numRenderSamples);
    oversampling->processSamplesDown (hostBlock);

    const auto gainDb = raw (P::gain);
    outputGain.setGainLinear (Decibels::decibelsToGain (gainDb, -100.0f));
    dsp::ProcessContextReplacing<float> context (hostBlock);
    outputGain.process (context);

    if (! scanBlock (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), numSamples).finite)
        return silenceNonFiniteBlock (buffer);

    followOutputLevel (buffer);

    if (! chainIdle)
        watchForIdle (numSamples, numRenderSamples);
}

void HalcyraAudioProcessor::finishIdleBlock (AudioBuffer<float>& buffer, int numRenderSamples)
{
    runEffectChain (numRenderSamples, true, true);

    // The gain ramps on as it would over a silent block; silence stays silence.
    outputGain.setGainLinear (Decibels::decibelsToGain (raw (P::gain), -100.0f));

    if (outputGain.isSmoothing())
    {
        dsp::AudioBlock<float> hostBlock (buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels(),
                                          (size_t) buffer.getNumSamples());
        dsp::ProcessContextReplacing<float> context (hostBlock);
        outputGain.process (context);
    }

    levelLeft = levelFloorDb;
    levelRight = levelFloorDb;
    ++numIdleBlocks;
}

void HalcyraAudioProcessor::watchForIdle (int numSamples, int numRenderSamples)
{
    bool quiet = levelLeft.load() <= levelFloorDb && levelRight.load() <= levelFloorDb;

    for (auto* voice : samplerLoader.getVoices())
        quiet = quiet && ! voice->isActive();

    // The render after the chain, and the reverb's own tail, which the mix
    // may hide now and let through later.
    quiet = quiet && peakOf (renderBuffer, numRenderSamples) <= tailFloor;

    quiet = quiet && reverb.getWetPeak (numRenderSamples) <= hiddenTailFloor;

    quietSamples = quiet ? quietSamples + numSamples : 0;

    if (quietSamples >= (int) (quietSecondsBeforeIdle * hostSampleRate))
        enterIdle();
}

void HalcyraAudioProcessor::enterIdle()
{
    // What is left of the tails lies below the tail floor: let it go, so that
    // silence through the chain is exactly silence. The decimation keeps its
    // hold interval, which the idle road keeps running.
    if (idleSkipping)
    {
        drive.clearState();
        reverb.clearState();
        oversampling->reset();
        levelFollower.reset();
    }

    chainIdle = true;
    quietSamples = 0;
}

void HalcyraAudioProcessor::setIdleSkipping (bool shouldSkip) noexcept
{
    idleSkipping = shouldSkip;
}

void HalcyraAudioProcessor::silenceNonFiniteBlock (AudioBuffer<float>& buffer)
{
    clearSamples (buffer, buffer.getNumSamples());
    clearSamples (renderBuffer, renderBuffer.getNumSamples());

    decimation.clearState();
    bitcrush.clearState();
    drive.clearState();
    reverb.clearState();

    for (auto& filter : voiceFilters)
        if (filter != nullptr)
            filter->clearState();

    oversampling->reset();
    lfoSmoother.reset();
    levelFollower.reset();

    // A gain that became no number starts again from silence.
    if (! std::isfinite (outputGain.getGainLinear()))
        outputGain.setGainLinear (0.0f);
    outputGain.reset();

    levelLeft = levelFloorDb;
    levelRight = levelFloorDb;
    quietSamples = 0;
    ++numSilencedBlocks;
}

//==============================================================================
void HalcyraAudioProcessor::feedLfos (int numRenderSamples)
{
    struct Modulator
    {
        Ondara::WaveModulator<float>& lfo;
        int channel, sync, rate, rateSync, shape, attack, decay, sustain, release;
    };

    const Modulator modulators[] = {
        { *lfoA, 0, P::syncA, P::rateA, P::rateSyncA, P::shapeA, P::attackA, P::decayA, P::sustA, P::relA },
        { *lfoB, 1, P::syncB, P::rateB, P::rateSyncB, P::shapeB, P::attackB, P::decayB, P::sustB, P::relB },
    };

    // Which LFOs a modulation slot reads.
    bool routed[2] = { false, false };

    for (const int firstAmount : { P::cutoffMA1, P::resMA1, P::driveMA1, P::offsetMA1,
                                   P::sRateMA1, P::bitsMA1, P::sizeMA1, P::mixMA1 })
        for (const int source : { (int) raw (firstAmount + 1), (int) raw (firstAmount + 3) })
            for (const int m : { 0, 1 })
                if (source == ModulationSources::lfo (m))
                    routed[m] = true;

    for (const auto& m : modulators)
    {
        const bool synced = raw (m.sync) != 0.0f;

        const auto syncIndex = (float) (int) raw (m.rateSync);

        if (synced)
            if (const auto phase = transport.getSyncedPhase (syncIndex, hostSampleRate))
                m.lfo.oscillator.phase = *phase;

        const double hz = synced ? transport.getSyncedFrequency (syncIndex) : (double) raw (m.rate);

        m.lfo.oscillator.setFrequency ((float) hz);
        m.lfo.oscillator.waveform = waveformForShape ((int) raw (m.shape));

        const auto c = (size_t) m.channel;

        if (routed[c])
        {
            if (! lfoHeard[c])
                catchUpSmoother (m.lfo, m.channel);

            m.lfo.prepareModulationBuffer (numRenderSamples);

            // The modulator's buffer now holds the block's raw values; they are smoothed in place.
            auto* samples = m.lfo.buffer.data();
            for (int i = 0; i < numRenderSamples; ++i)
                samples[i] = lfoSmoother.processSample (m.channel, samples[i]);
        }
        else
        {
            // Nothing reads this LFO: it only keeps its time, step for step as
            // the fill above would advance it.
            auto& oscillator = m.lfo.oscillator;
            for (int i = 0; i < numRenderSamples; ++i)
            {
                oscillator.phaseOffset.getNextValue();
                oscillator.incrementPhase (oscillator.phase, oscillator.increment);
            }
        }

        lfoHeard[c] = routed[c];

        samplerLoader.updateAdsr (raw (m.attack), raw (m.decay), raw (m.sustain) / 100.0f, raw (m.release), m.channel);
    }
}

void HalcyraAudioProcessor::catchUpSmoother (Ondara::WaveModulator<float>& lfo, int channel)
{
    // The smoother has not followed this LFO while nothing read it. Run it over
    // the LFO's values of the last stretch, each at its phase taken back from
    // the present one, long enough for the smoother to forget where it stood.
    constexpr int stretch = 2048;
    auto& oscillator = lfo.oscillator;

    for (int i = stretch; i > 0; --i)
    {
        auto back = (double) oscillator.phase - (double) i * (double) oscillator.increment;
        back -= std::floor (back);

        auto phase = std::isfinite (back) ? (float) back : 0.0f;
        const auto value = (float) ((double) oscillator.getNextSample (phase, oscillator.increment, false) * 0.5 + 0.5);
        lfoSmoother.processSample (channel, value);
    }
}

void HalcyraAudioProcessor::runEffectChain (int numRenderSamples, bool idle, bool settleRamps)
{
    auto& view = chainView;
    view.numSamples = numRenderSamples;

    // The global effects read per-note sources from the block's first voice.
    auto feed = [this, settleRamps] (Ondara::ModulationParameter<float>& target, float value, int firstSlot)
    {
        feedModulatedParameter (target, value, firstSlot, nullptr);

        if (settleRamps)
            target.settle();
    };

    // The decimation's rate ramps on in time even over silence: its moments of
    // capture follow it, and carry on into the next note.
    feedModulatedParameter (decimation.rate, raw (P::sRate) + raw (P::sRate), P::sRateMA1, nullptr);
    decimation.setFilterParameters (0.0f, { 0.0f, 0.0f }, { nullptr, nullptr },
                                    0.0f, { 0.0f, 0.0f }, { nullptr, nullptr });

    if (! idle || decimation.rate.isSmoothing (0) || decimationHoldsOverSilence (numRenderSamples))
        decimation.processAudio (view);
    sRateDisplay = clampedLastValue (decimation.rate) / 2.0f;

    feed (bitcrush.bits, raw (P::bits), P::bitsMA1);
    if (idle)
        takeValueAtEnd (bitcrush.bits, numRenderSamples);
    else
        bitcrush.processAudio (view);
    bitsDisplay = clampedLastValue (bitcrush.bits);

    feed (drive.gain, std::pow (10.0f, raw (P::drive) / 20.0f), P::driveMA1);
    feed (drive.offset, raw (P::offset) / 100.0f, P::offsetMA1);
    if (idle)
    {
        takeValueAtEnd (drive.gain, numRenderSamples);
        takeValueAtEnd (drive.offset, numRenderSamples);
    }
    else
    {
        drive.processAudio (view);
    }
    driveDisplay = 20.0f * std::log10 (clampedLastValue (drive.gain));
    offsetDisplay = clampedLastValue (drive.offset) * 100.0f;

    feed (reverb.mix, raw (P::mix) / 100.0f, P::mixMA1);
    feed (reverb.roomSize, raw (P::size) / 100.0f, P::sizeMA1);
    if (idle)
    {
        takeValueAtEnd (reverb.mix, numRenderSamples);
        takeValueAtEnd (reverb.roomSize, numRenderSamples);
    }
    else
    {
        reverb.processAudio (view);
    }
    sizeDisplay = clampedLastValue (reverb.roomSize) * 100.0f;
    mixDisplay = clampedLastValue (reverb.mix) * 100.0f;
}

bool HalcyraAudioProcessor::decimationHoldsOverSilence (int numRenderSamples)
{
    // At a rate of at least the render rate every frame is taken as it comes,
    // and the hold interval means nothing. Below it, the moments of capture
    // carry on into the next note: the decimation keeps running (on silence).
    const auto n = jmin (numRenderSamples, (int) idleRateValues.size());
    decimation.rate.fillModulatedValues (0, 0, n, idleRateValues.data());

    const auto renderRate = (float) oversampledRate;
    bool holds = false;

    for (int i = 0; i < n; ++i)
        holds = holds || ! (idleRateValues[(size_t) i] >= renderRate);

    return holds;
}

void HalcyraAudioProcessor::followOutputLevel (const AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() < 2)
        return;

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);

    const int numSamples = buffer.getNumSamples();

    if (numSamples <= 0)
        return;

    // The follower runs over every sample; the meters show where it ends the block.
    float followedLeft = 0.0f, followedRight = 0.0f;

    for (int s = 0; s < numSamples; ++s)
    {
        followedLeft = levelFollower.processSample (0, left[s]);
        followedRight = levelFollower.processSample (1, right[s]);
    }

    levelLeft = Decibels::gainToDecibels (followedLeft, -100.0f);
    levelRight = Decibels::gainToDecibels (followedRight, -100.0f);
}

void HalcyraAudioProcessor::followSilence (const AudioBuffer<float>& buffer)
{
    // Once both levels show silence, silence keeps them there.
    if (levelLeft.load() > levelFloorDb || levelRight.load() > levelFloorDb)
        followOutputLevel (buffer);
    else
        levelFollower.reset();
}

//==============================================================================
void HalcyraAudioProcessor::feedModulatedParameter (Ondara::ModulationParameter<float>& target, float value,
                                                    int firstAmount, MPESamplerVoice* voice)
{
    // A target's parameters stand in host order: amount 1, source 1, amount 2, source 2.
    target.setParameterValue (value, { raw (firstAmount) / 100.0f, raw (firstAmount + 2) / 100.0f });
    target.setModulationSource (getModSource ((int) raw (firstAmount + 1), voice), 0);
    target.setModulationSource (getModSource ((int) raw (firstAmount + 3), voice), 1);
}

std::shared_ptr<Ondara::ModulationSource<float>> HalcyraAudioProcessor::getModSource (int index, MPESamplerVoice* voice)
{
    namespace S = ModulationSources;

    if (voice == nullptr)
        voice = firstVoice;

    if (index == S::lfoA) return lfoA;
    if (index == S::lfoB) return lfoB;

    if (voice == nullptr)
        return {};

    switch (index)
    {
        case S::envelopeA:
        case S::envelopeB:
        {
            const auto envelope = (size_t) (index - S::envelopeA);
            return envelope < voice->envelopeSources.size() ? voice->envelopeSources[envelope] : nullptr;
        }
        case S::touch:      return voice->pressureSource;
        case S::mod:        return voice->timbreSource;
        case S::key:        return voice->noteSource;
        case S::velocity:   return voice->velocitySource;
        default:            return {};
    }
}

void HalcyraAudioProcessor::setupFilters (bool force)
{
    // Forced, every voice gets a new filter first (never on the audio thread).
    if (force)
        samplerLoader.rebuildVoiceEffects();

    const auto& voices = samplerLoader.getVoices();

    firstVoice = voices.empty() ? nullptr : voices.front();

    // The loader gives every voice its filter when it prepares or loads the
    // voices; here they are only picked up, without allocating, whenever a
    // voice does not hold the filter listed for it.
    bool pickUp = force || voiceFilters.size() != voices.size();

    for (size_t i = 0; ! pickUp && i < voices.size(); ++i)
        pickUp = voices[i]->effects.empty() || voices[i]->effects.front() != voiceFilters[i];

    if (pickUp)
    {
        voiceFilters.resize (voices.size());        // within the room reserved at preparation

        for (size_t i = 0; i < voices.size(); ++i)
        {
            auto& effects = voices[i]->effects;
            voiceFilters[i] = effects.empty() ? nullptr : std::dynamic_pointer_cast<Ondara::StateVariableFilter<float>> (effects.front());

            if (voiceFilters[i] == nullptr)
            {
                // A voice prepared without the loader's effects (never in the plug-in): build its filter here.
                const int n = getBus (false, 0) != nullptr ? getBus (false, 0)->getNumberOfChannels() : 0;
                auto filter = makeVoiceFilter (oversampledRate, oversampledBlockSize, n);
                voiceFilters[i] = filter;

                // Keyboard notes start voices on the message thread.
                const ScopedLock lock (samplerLoader.sampler.voicesLock);
                effects.clear();
                effects.push_back (filter);
            }
        }
    }

    bool sawActiveVoice = false;

    for (size_t i = 0; i < voices.size() && i < voiceFilters.size(); ++i)
    {
        auto* voice = voices[i];
        auto& filter = *voiceFilters[i];

        const bool active = voice->isActive();

        if (active)
        {
            cutoffDisplay = clampedLastValue (filter.cutoff);
            resDisplay = clampedLastValue (filter.resonance);
            sawActiveVoice = true;
        }

        feedModulatedParameter (filter.cutoff, raw (P::cutoff), P::cutoffMA1, voice);
        feedModulatedParameter (filter.resonance, raw (P::res), P::resMA1, voice);

        // A voice that is not sounding hears nothing of a ramp: its next note
        // starts on the settings as they are now.
        if (! active)
        {
            filter.cutoff.settle();
            filter.resonance.settle();
        }
    }

    if (! sawActiveVoice)
    {
        cutoffDisplay = raw (P::cutoff);
        resDisplay = raw (P::res);
    }
}
