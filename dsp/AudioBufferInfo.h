#pragma once

#include <vector>

namespace Ondara
{

/** A non-owning view of a set of channel sample arrays.

    Effects process samples 0 to numSamples - 1 behind each channel pointer, in place.
    There is no start index: a caller that wants a later stretch of a buffer offsets
    the channel pointers itself.
*/
template <typename SampleType>
struct AudioBufferInfo
{
    std::vector<SampleType*> channels;
    int numSamples = 0;
};

} // namespace Ondara
