#pragma once

namespace PlinkoraTest
{
/** Counts the heap operations made on the calling thread while it exists:
    every malloc, calloc, realloc and free (and so every operator new and
    delete, and the framework's arrays, audio buffers and MIDI buffers, which
    allocate with malloc and realloc). The test executable interposes these
    functions to feed it.

    A sanitizer build owns the malloc family itself, so there only operator
    new and delete are counted. */
class ScopedAllocationCounter
{
public:
    /** Whether malloc, calloc, realloc and free are counted (not only
        operator new and delete). */
   #if PLINKORA_SANITIZER_BUILD
    static constexpr bool countsMallocFamily = false;
   #else
    static constexpr bool countsMallocFamily = true;
   #endif

    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    /** Allocations and frees together. */
    int getCount() const noexcept { return allocations + frees; }

    int getAllocations() const noexcept { return allocations; }
    int getFrees() const noexcept { return frees; }

private:
    friend struct AllocationCounting;
    int allocations = 0;
    int frees = 0;
    ScopedAllocationCounter* previous = nullptr;
};
}
