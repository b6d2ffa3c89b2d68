#include "process.h"

#include <malloc.h>

#include <atomic>
#include <filesystem>

namespace {

std::atomic<bool> g_counting {false};
std::atomic<long> g_allocations {0};

void* Counted(void* block)
{
    if (g_counting.load(std::memory_order_relaxed))
        ++g_allocations;
    return block;
}

long EntriesOf(const char* directory)
{
    // Listing /proc/self/fd opens a descriptor that is counted too. It cancels out when two
    // results are subtracted.
    return std::distance(std::filesystem::directory_iterator(directory), {});
}

} // namespace

// These take the C library's place in the whole process, `new` included, and pass each call on to it.
extern "C" {

void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);

[[gnu::visibility("default")]] void* malloc(size_t size) noexcept
{
    return Counted(__libc_malloc(size));
}

[[gnu::visibility("default")]] void* calloc(size_t count, size_t size) noexcept
{
    return Counted(__libc_calloc(count, size));
}

[[gnu::visibility("default")]] void* realloc(void* block, size_t size) noexcept
{
    return Counted(__libc_realloc(block, size));
}
}

long CountAllocations(const std::function<void()>& work)
{
    g_allocations = 0;
    g_counting = true;
    work();
    g_counting = false;
    return g_allocations;
}

Holdings CurrentHoldings()
{
    // Blocks that malloc maps separately are in hblkhd and not in uordblks, so the sum needs both.
    const struct mallinfo2 heap = mallinfo2();
    return {static_cast<long>(heap.uordblks + heap.hblkhd), EntriesOf("/proc/self/task"),
        EntriesOf("/proc/self/fd")};
}
