/*
 * Turns the host's tempo and transport position into a phase or a rate for synced LFOs.
 * followTransport refreshes the shared state at the start of a host block, and continueWith
 * carries the position over later pieces of it. The two getters only read that state through
 * calculateSyncTime, so the position must be current before a phase is asked for.
 */
#include "processor/TempoSync.h"

#include <cmath>

double TempoSync::calculateSyncTime (double bpm, float index)
{
    // Base note lengths in milliseconds.
    const auto base = [bpm] (double k) { return 60.0 / (bpm * k) * 1000.0; };
    // k is how many of the notes fit in one beat, a quarter note: at 120 bpm a quarter lasts 500
    // ms and a bar, four beats, 2000 ms.
    const double thirtySecond = base (8.0), sixteenth = base (4.0), eighth = base (2.0),
                 quarter = base (1.0), half = base (0.5), bar = base (0.25);

    if (index == 20.0f) return 32.0 * bar;
    if (index == 19.0f) return 16.0 * bar;
    if (index == 18.0f) return 8.0 * bar;
    if (index == 17.0f) return 4.0 * bar;
    if (index == 16.0f) return 2.0 * bar;
    if (index == 15.0f) return bar;
    if (index == 14.0f) return half * 1.5;
    if (index == 13.0f) return half;
    if (index == 12.0f) return quarter * 1.5;
    // Two thirds of a straight note is its triplet: a 1000 ms half note gives about 667 ms.
    if (index == 11.0f) return half / 3.0 * 2.0;
    if (index == 10.0f) return quarter;
    if (index == 9.0f)  return eighth * 1.5;
    if (index == 8.0f)  return quarter / 3.0 * 2.0;
    if (index == 7.0f)  return eighth;
    if (index == 6.0f)  return sixteenth * 1.5;
    if (index == 5.0f)  return eighth / 3.0 * 2.0;
    if (index == 4.0f)  return sixteenth;
    if (index == 3.0f)  return thirtySecond * 1.5;
    if (index == 2.0f)  return sixteenth / 3.0 * 2.0;
    if (index == 1.0f)  return thirtySecond;

    return thirtySecond / 3.0 * 2.0;
}

void TempoSync::followTransport (juce::AudioPlayHead* playHead, int numSamples, int offsetInHostBlock)
{
    const auto info = playHead != nullptr ? playHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (playHead == nullptr)
    {
        bpm = 120.0;
        isPlaying = false;
    }
    else if (! info.hasValue())
    {
        isPlaying = false;
    }
    else
    {
        if (const auto tempo = info->getBpm(); tempo.hasValue() && std::isfinite (*tempo) && *tempo > 0.0)
            bpm = *tempo;

        isPlaying = info->getIsPlaying();

        const auto expected = position + lastBlockSize;
        const auto reported = info->getTimeInSamples();
        position = reported.hasValue() ? *reported : 0;

        // With 1512 expected, a report of 1510 is replaced by 1512, so the phase does not jitter;
        // 1542 is 30 away and is taken as a real jump.
        const auto difference = std::abs (position - expected);
        if (isPlaying && difference >= 1 && difference <= 29)
            position = expected;
    }

    position += offsetInHostBlock;
    lastBlockSize = numSamples;
}

void TempoSync::continueWith (int numSamples) noexcept
{
    position += lastBlockSize;
    lastBlockSize = numSamples;
}

std::optional<float> TempoSync::getSyncedPhase (float syncIndex, double hostSampleRate) const
{
    if (! isPlaying)
        return {};

    const auto period = calculateSyncTime (bpm, syncIndex) / 1000.0 * hostSampleRate;

    if (! std::isfinite (period) || period < 1.0)
        return {};

    // The exact remainder keeps the LFO on the beat at any period; a count-in's
    // negative position wraps into 0..1 like any other.
    auto phase = std::fmod ((double) position, period) / period;
    // fmod keeps the sign of the position: with a period of 24000 samples, position -6000 gives
    // -0.25, which becomes 0.75.
    if (phase < 0.0)
        phase += 1.0;

    return (float) juce::jlimit (0.0, std::nextafter (1.0, 0.0), phase);
}

double TempoSync::getSyncedFrequency (float syncIndex) const
{
    return 1.0 / (calculateSyncTime (bpm, syncIndex) / 1000.0);
}
