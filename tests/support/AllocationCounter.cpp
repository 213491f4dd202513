#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

// glibc's own entry points, which the interposed functions below pass on to.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
}

namespace PlinkoraTest
{
struct AllocationCounting
{
    static thread_local ScopedAllocationCounter* active;

    static void allocation() noexcept
    {
        if (active != nullptr)
            ++active->allocations;
    }

    static void release() noexcept
    {
        if (active != nullptr)
            ++active->frees;
    }
};

thread_local ScopedAllocationCounter* AllocationCounting::active = nullptr;

ScopedAllocationCounter::ScopedAllocationCounter() : previous (AllocationCounting::active)
{
    AllocationCounting::active = this;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    AllocationCounting::active = previous;
}
}

using PlinkoraTest::AllocationCounting;

#if ! PLINKORA_SANITIZER_BUILD
// The test executable's malloc family: counted, then handed to glibc. The
// framework's containers and buffers allocate here, and so does operator new.
extern "C"
{
    void* malloc (std::size_t size)
    {
        AllocationCounting::allocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        AllocationCounting::allocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        AllocationCounting::allocation();
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        if (p != nullptr)
            AllocationCounting::release();

        __libc_free (p);
    }
}
#endif

namespace
{
    void* allocate (std::size_t size)
    {
       #if PLINKORA_SANITIZER_BUILD
        AllocationCounting::allocation();
       #endif

        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void release (void* p) noexcept
    {
       #if PLINKORA_SANITIZER_BUILD
        if (p != nullptr)
            AllocationCounting::release();
       #endif

        std::free (p);
    }
}

// Every plain and nothrow form is replaced together, so whatever the standard
// library allocates with one form and releases with another (its temporary
// buffers use nothrow new and plain delete) meets the same pair of functions.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
