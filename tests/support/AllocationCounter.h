#pragma once

namespace PlinkoraTest
{
/** Counts the heap allocations (malloc, calloc, realloc, and so operator new)
    that the current thread makes while the object lives. Lets a test show that
    an audio-thread path does not allocate. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    int getCount() const noexcept   { return count; }

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    int count = 0;
    int* previous = nullptr;
};
}
