/*
 * Hands each libFuzzer input to loadDescription, then returns 0.
 */
#include "fuzz/SamplerFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    PlinkoraFuzz::loadDescription (data, size);
    return 0;
}
