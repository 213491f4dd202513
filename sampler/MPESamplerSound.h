#pragma once

#include "sampler/ADSR.h"
#include "sampler/Sample.h"

#include <memory>
#include <vector>

/** One key and velocity zone of an instrument, with its envelope settings,
    loop mode, sample choice and samples. */
struct MPESamplerSound
{
    enum LoopMode
    {
        noLoop   = 0,
        forward  = 1,
        pingPong = 2,
        oneShot  = 3,
        noteOff  = 4
    };

    enum SequenceMode
    {
        roundRobin     = 0,
        randomNoRepeat = 1,     // "random": never the same sample twice in a row
        trueRandom     = 2,
        always         = 3
    };

    MPESamplerSound();

    /** The indices in samples that a new note plays, by sequenceMode. */
    std::vector<int> getSamplesToPlay();

    /** The same, written into the given list, which keeps its storage. */
    void getSamplesToPlay (std::vector<int>& indices);

    /** True when the note number lies in [minNote, maxNote). */
    bool containsNote (int noteNumber) const noexcept;

    /** True when the 0..1 strike velocity lies in (minVelocity, maxVelocity]. */
    bool containsVelocity (float velocity) const noexcept;

    ADSR::Parameters adsr;
    int lastIndex = 0;
    std::vector<std::unique_ptr<Sample>> samples;
    int loopMode = forward;
    int minNote = 0;
    int maxNote = 0;
    int sequenceMode = roundRobin;
    juce::Random random;    // the sample picker's own generator
    float minVelocity = 0.0f;
    float maxVelocity = 0.0f;
    bool useGlobalAdsr = false;

    JUCE_DECLARE_NON_COPYABLE (MPESamplerSound)
};

/** A group of sounds of an instrument, in document order. */
struct MPESamplerGroup
{
    std::vector<std::shared_ptr<MPESamplerSound>> sounds;
};
