// libFuzzer target: see TextFuzzEntries.h.
#include "fuzz/TextFuzzEntries.h"

// libFuzzer calls this once before the first input, so the setup is not repeated for each one.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    PlinkoraFuzz::initialiseForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    return PlinkoraFuzz::abortOnProblem (PlinkoraFuzz::contentArchive (data, size));
}
