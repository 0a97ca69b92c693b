#pragma once
// Counts every heap allocation in the benchmark binary (operator new and the C heap alike), so a benchmark
// can report them.
#include <cstdint>

namespace zv::bench {

// Allocations so far in this process; read it before and after a timed loop.
std::uint64_t allocations();
// While on, every allocation writes its call stack to stderr ("alloc module+0x... ..."): how a benchmark
// finds what allocates in its steady frames.
void traceAllocations(bool on);

}  // namespace zv::bench
