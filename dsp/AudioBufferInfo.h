#pragma once

#include <vector>

namespace Ondara
{

/** A non-owning view of a set of channel sample arrays.

    Effects process samples 0 to numSamples - 1 behind each channel pointer, in place.
    There is no start index: a caller that wants a later stretch of a buffer offsets
    the channel pointers itself, and sets sourceIndex to the index of that stretch's
    first sample in the block that the modulation sources hold. Effects read their
    modulation sources at sourceIndex plus the sample's index in the view.
*/
template <typename SampleType>
struct AudioBufferInfo
{
    std::vector<SampleType*> channels;
    int numSamples = 0;
    int sourceIndex = 0;
};

} // namespace Ondara
