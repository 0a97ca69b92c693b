#pragma once
// Draws ImGui's lists with the UI's own shaders. The software rasteriser pays for a texture lookup on
// every pixel of a program that samples at all, branch or no branch, and most of the UI is flat
// colour (faces, panels, bars, shadows) that ImGui points at the atlas's white texel. So each list's
// triangles go in runs to two programs, flat colour and textured: the flat ones of a stretch first,
// then its letters and sprites, as long as no flat triangle moved ahead lies over a textured one it
// used to follow (blending is order-dependent where triangles overlap, and only there).
#include <cstdint>
#include <string>
#include <vector>

struct ImDrawData;
struct ImDrawVert;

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
    // TexUvWhitePixel), `texW` x `texH` the atlas's size. Leaves blending and the scissor off, the
    // program, sampler and arrays unbound.
    void draw(const ImDrawData& data, float whiteU, float whiteV, float texW, float texH);

    // One draw command's triangles (`count` indices into `vertices`) in the order they are drawn:
    // appended to `out`, one run appended to `runs` per stretch of either program. A textured run is
    // `exact` when each of its triangles puts one texel on one pixel, texel centres on pixel centres
    // (a sprite at its own size on whole pixels): filtering would blend nothing there, so it is read
    // without. `texW` and `texH` are the texture's size in texels.
    struct Run {
        bool textured = false;
        bool exact = false;
        uint32_t first = 0, count = 0;  // indices, in `out`
    };
    void orderRuns(const ImDrawVert* vertices, const uint16_t* indices, uint32_t count, float whiteU,
                   float whiteV, float texW, float texH, std::vector<uint16_t>& out, std::vector<Run>& runs);

  private:
    unsigned flat_ = 0, textured_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, nearest_ = 0;
    int flatProjection_ = -1, projection_ = -1, texture_ = -1;
    std::vector<uint16_t> order_;  // a list's indices as drawn, kept between frames
    std::vector<Run> runs_;
    std::vector<size_t> cmdRuns_;  // where each command's runs start in runs_
    std::vector<uint16_t> flatTmp_, texTmp_;  // the stretch being gathered
    std::vector<uint8_t> texExact_;  // per triangle of texTmp_
};

}  // namespace zv
