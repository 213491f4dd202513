/*
 * Tests whether a note falls in the zone and picks the samples it plays. lastIndex carries the
 * previous pick from note to note.
 */
#include "sampler/MPESamplerSound.h"

MPESamplerSound::MPESamplerSound()
{
    random.setSeedRandomly();
}

std::vector<int> MPESamplerSound::getSamplesToPlay()
{
    std::vector<int> indices;
    getSamplesToPlay (indices);
    return indices;
}

void MPESamplerSound::getSamplesToPlay (std::vector<int>& indices)
{
    indices.clear();

    const auto count = (int) samples.size();

    if (count == 0)
        return;

    // Truncation turns the draw into an index: with 4 samples, 0.6 gives 2.4 and so 2.
    const auto draw = [this, count] { return juce::jlimit (0, count - 1, (int) (random.nextFloat() * (float) count)); };

    switch (sequenceMode)
    {
        case roundRobin:
            // From lastIndex 0, three samples play in the order 1, 2, 0.
            lastIndex = lastIndex + 1 < count ? lastIndex + 1 : 0;
            indices.push_back (lastIndex);
            break;

        case randomNoRepeat:
        {
            auto index = draw();

            // A lone sample has to repeat: without the count test this loop would never end.
            while (index == lastIndex && count > 1)
                index = draw();

            lastIndex = index;
            indices.push_back (index);
            break;
        }

        case trueRandom:
            lastIndex = draw();
            indices.push_back (lastIndex);
            break;

        case always:
            for (int i = 0; i < count; ++i)
                indices.push_back (i);
            break;

        default:
            break;
    }
}

bool MPESamplerSound::containsNote (int noteNumber) const noexcept
{
    return minNote <= noteNumber && noteNumber < maxNote;
}

bool MPESamplerSound::containsVelocity (float velocity) const noexcept
{
    // Of two zones meeting at 0.5, a velocity of 0.5 belongs to the lower one alone.
    return minVelocity < velocity && velocity <= maxVelocity;
}
