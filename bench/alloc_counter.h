#pragma once
// Counts every global operator new in the benchmark binary, so a benchmark can report heap allocations.
#include <cstdint>

namespace zv::bench {

// Allocations so far in this process; read it before and after a timed loop.
std::uint64_t allocations();

}  // namespace zv::bench
