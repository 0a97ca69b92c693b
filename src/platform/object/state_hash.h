#pragma once
// One 64-bit hash of the world at this moment: every active object's name and world pose, every body's
// velocities, the store's contents and the registered statics. Equal runs give equal hashes.
#include <cstdint>

namespace zv {

class Engine;

uint64_t worldStateHash(const Engine& e);

}  // namespace zv
