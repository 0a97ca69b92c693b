#pragma once
// The built-in sprites: a small atlas of icons painted in code (dial, needle, clock, coin, heart,
// lock, tick, arrows, flag, speaker, note), so the game ships no image files. Sizes are in pixels and
// equal reference pixels on the canvas; the painter puts the pixels into the UI's texture.
#include <cstdint>
#include <string_view>
#include <vector>

namespace zv {

struct SpriteInfo {
    std::string_view name;
    int width, height;
};

class Sprites {
  public:
    static const std::vector<SpriteInfo>& all();
    static int indexOf(std::string_view name);  // -1 for a name that is not built in
    static const SpriteInfo* find(std::string_view name);
    // Paints sprite `index` as straight-alpha RGBA bytes into rows `stride` pixels apart.
    static void paint(int index, uint8_t* rgba, int stride);
};

}  // namespace zv
