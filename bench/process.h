// What the process has taken from the system.
#pragma once

#include <functional>

// Heap allocations that any thread makes while `work` runs.
long CountAllocations(const std::function<void()>& work);

struct Holdings {
    long heapBytes;
    long threads;
    long descriptors;
};

Holdings CurrentHoldings();
