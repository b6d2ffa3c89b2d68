#include "push_player/sized_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> g_size {0}; // 0 while nothing is counted
std::atomic<unsigned> g_count {0};
std::atomic<unsigned> g_failing {0};

void* Allocate(size_t size)
{
    if (size != 0 && size == g_size.load(std::memory_order_relaxed) && ++g_count == g_failing)
        return nullptr;
    return malloc(size != 0 ? size : 1);
}

void* AllocateOrThrow(size_t size)
{
    void* block = Allocate(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

} // namespace

SizedAllocations::SizedAllocations(size_t size, unsigned failing)
{
    g_count = 0;
    g_failing = failing;
    g_size = size;
}

SizedAllocations::~SizedAllocations()
{
    g_size = 0;
}

unsigned SizedAllocations::Count() const
{
    return g_count;
}

// In the whole process, for every library that it loads. Each form takes its block from malloc and gives it
// back to free, so that a sanitizer sees matching pairs.
void* operator new(size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new[](size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete(void* block) noexcept
{
    free(block);
}

void operator delete[](void* block) noexcept
{
    free(block);
}

void operator delete(void* block, size_t) noexcept
{
    free(block);
}

void operator delete[](void* block, size_t) noexcept
{
    free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    free(block);
}
