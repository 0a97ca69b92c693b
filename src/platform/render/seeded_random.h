#pragma once
// A small seeded generator for what the renderer lays out (roadside copies, stars): the same sequence
// for the same seed in every run, and never a draw from the game's own generator.
#include <cstddef>
#include <cstdint>

#include "platform/math/math.h"

namespace zv {

// Scrambles the bits of a small integer (a handle's slot, a part's key) into a well-spread one: the
// same input, the same output, in every run.
inline uint32_t mixBits(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

class SeededRandom {
  public:
    explicit SeededRandom(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);  // splitmix64
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float unit() { return static_cast<float>(next() >> 40) / 16777216.0f; }  // [0, 1)
    float range(Vec2 r) { return r.x + (r.y - r.x) * unit(); }
    size_t below(size_t n) { return static_cast<size_t>(next() % n); }

  private:
    uint64_t s_;
};

}  // namespace zv
