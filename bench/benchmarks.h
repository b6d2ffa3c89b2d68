// Each of these needs an initialised manager without streams, and prints its rows.
#pragma once

#include <cstddef>

void BenchmarkRequest();
void BenchmarkFrames(const char* name, size_t frameSize);
void BenchmarkCycle();
void BenchmarkSoak();
