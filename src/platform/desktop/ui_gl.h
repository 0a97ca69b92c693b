#pragma once
// Draws ImGui's lists with the UI's own shader. The software rasteriser pays for every texture lookup
// per pixel, and most of the UI is flat colour (panels, bars, shadows, the edges' soft fringes) that
// ImGui points at the atlas's white texel: those triangles skip the lookup. A triangle is rasterised
// on its own, so all its pixels take the same side of the branch and the lookup is really skipped.
#include <string>

struct ImDrawData;

namespace zv {

class UiGl {
  public:
    UiGl() = default;
    UiGl(const UiGl&) = delete;
    UiGl& operator=(const UiGl&) = delete;
    ~UiGl() = default;  // GL objects go with the context; release() before it goes

    bool init(std::string& err);
    void release();
    // The lists over the current framebuffer; `white` is the atlas's white texel (ImGui's
    // TexUvWhitePixel). Leaves blending and the scissor off, the program and arrays unbound.
    void draw(const ImDrawData& data, float whiteU, float whiteV);

  private:
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    int projection_ = -1, texture_ = -1, white_ = -1;
};

}  // namespace zv
