#pragma once

namespace PlinkoraTest
{
/** Counts the heap allocations made through operator new on the calling thread while
    it exists. The test executable replaces the global operator new to feed it. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    int getCount() const noexcept { return count; }

private:
    int count = 0;
    int* previous = nullptr;
};
}
