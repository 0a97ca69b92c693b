#pragma once
// Counts heap allocations in the benchmark binary, so a benchmark can report them: C++'s operator new, and
// every allocation from the heap (operator new's, and what libraries take with malloc: Bullet, SQLite,
// the GL driver).
#include <cstdint>

namespace zv::bench {

// Allocations so far in this process; read them before and after a timed loop.
std::uint64_t allocations();  // operator new
std::uint64_t heapAllocations();  // operator new and the C heap
// While on, every heap allocation writes its call stack to stderr ("alloc module+0x... ..."): how a benchmark
// finds what allocates in its steady frames.
void traceAllocations(bool on);

}  // namespace zv::bench
