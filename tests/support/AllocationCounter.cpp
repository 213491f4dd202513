#include "support/AllocationCounter.h"

#include <cstddef>

// The test program's allocator entry points count the calls of a thread that
// has a counter running, and hand every call on to the C library's allocator.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
}

namespace
{
    thread_local int* activeCount = nullptr;

    inline void countAllocation() noexcept
    {
        if (activeCount != nullptr)
            ++*activeCount;
    }
}

extern "C"
{
    void* malloc (std::size_t size)
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        countAllocation();
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        countAllocation();
        return __libc_realloc (p, size);
    }
}

namespace PlinkoraTest
{
ScopedAllocationCounter::ScopedAllocationCounter()
    : previous (activeCount)
{
    activeCount = &count;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    activeCount = previous;
}
}
