// This test program's operator new, which counts the blocks of one size and can refuse one of them. A size
// that nothing else asks for picks out the copies of a frame's coded data.
#pragma once

#include <cstddef>

class SizedAllocations {
public:
    // Counts from now on the blocks of `size` bytes that any thread asks for. The `failing`th of them (1 for
    // the next) throws std::bad_alloc; 0 lets all of them through.
    explicit SizedAllocations(size_t size, unsigned failing = 0);
    SizedAllocations(const SizedAllocations&) = delete;
    ~SizedAllocations(); // counts no more

    unsigned Count() const; // including the one refused
};
