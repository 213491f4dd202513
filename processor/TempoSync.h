#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** Follows the host transport for the tempo-synced LFOs.

    Once per block it reads the host's play head and keeps the tempo, the play
    state and the transport position in host samples. A synced LFO's phase is
    the position's place within the synced period.
*/
class TempoSync
{
public:
    /** Duration in milliseconds of sync value `index` (0 "1/32 T" .. 20 "32 Bars")
        at `bpm`. Any index that is not one of 1..20 gives the value of index 0. */
    static double calculateSyncTime (double bpm, float index);

    /** The transport step: reads the play head's position for a block of
        `numSamples` host samples.

        Without a play head the tempo is 120 bpm and the transport stopped. A play
        head that reports no position, or a position without a tempo, keeps the
        last known tempo (120 until a host has told one), so synced LFOs keep
        running instead of freezing. While playing, a position within 29 samples
        of where the previous block ended counts as a seamless continuation.
        `offsetInHostBlock` is where this piece starts inside the host's block.
    */
    void followTransport (juce::AudioPlayHead* playHead, int numSamples, int offsetInHostBlock = 0);

    /** For a later piece of a host block split into pieces: the play head still
        tells the block's start, so the position runs on from the piece before. */
    void continueWith (int numSamples) noexcept;

    /** The phase (0..1) that a synced LFO with sync value `syncIndex` must have at
        the start of this block, or nothing when the transport is stopped or the
        period is not usable (shorter than a sample, or infinite). */
    std::optional<float> getSyncedPhase (float syncIndex, double hostSampleRate) const;

    /** The synced LFO rate in Hz for a sync value at the current tempo. */
    double getSyncedFrequency (float syncIndex) const;

    double bpm = 120.0;
    juce::int64 position = 0;
    int lastBlockSize = 0;
    bool isPlaying = false;
};
