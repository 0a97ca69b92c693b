// The UI's triangles regrouped for its two programs (flat colour first, letters and sprites after)
// must come out on screen exactly as drawn in ImGui's order: the lists below are blended pixel by
// pixel both ways on a small canvas and compared, and the runs must cover every triangle once. A
// sprite is read unfiltered only where that reads the very texels filtering would.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/desktop/ui_gl.h"

using namespace zv;

namespace {

constexpr float kWhiteU = 0.5f, kWhiteV = 0.5f;
constexpr int kW = 48, kH = 24;

struct Scene {
    std::vector<ImDrawVert> vertices;
    std::vector<uint16_t> indices;
    // A rectangle as two triangles, its corners' texture coordinates spanning uv0 to uv1.
    Scene& quad(float x0, float y0, float x1, float y1, ImVec2 uv0, ImVec2 uv1, ImU32 color) {
        const auto base = static_cast<uint16_t>(vertices.size());
        vertices.push_back({{x0, y0}, {uv0.x, uv0.y}, color});
        vertices.push_back({{x1, y0}, {uv1.x, uv0.y}, color});
        vertices.push_back({{x1, y1}, {uv1.x, uv1.y}, color});
        vertices.push_back({{x0, y1}, {uv0.x, uv1.y}, color});
        for (int k : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<uint16_t>(base + k));
        return *this;
    }
    // Flat ones point at the white texel, textured ones elsewhere.
    Scene& rect(float x0, float y0, float x1, float y1, ImU32 color, bool textured) {
        const ImVec2 uv = textured ? ImVec2{0.1f, 0.2f} : ImVec2{kWhiteU, kWhiteV};
        return quad(x0, y0, x1, y1, uv, uv, color);
    }
};

// Source-over blending of each triangle's colour at the pixel centres it covers.
std::vector<std::array<float, 3>> blend(const Scene& s, const std::vector<uint16_t>& order) {
    std::vector<std::array<float, 3>> px(kW * kH, {0, 0, 0});
    for (size_t t = 0; t + 2 < order.size(); t += 3) {
        const ImDrawVert &a = s.vertices[order[t]], &b = s.vertices[order[t + 1]],
                         &c = s.vertices[order[t + 2]];
        auto edge = [](ImVec2 p, ImVec2 q, float x, float y) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        const ImVec4 col = ImGui::ColorConvertU32ToFloat4(a.col);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                const float e0 = edge(a.pos, b.pos, cx, cy), e1 = edge(b.pos, c.pos, cx, cy),
                            e2 = edge(c.pos, a.pos, cx, cy);
                if (!((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))) continue;
                auto& p = px[static_cast<size_t>(y * kW + x)];
                const float rgb[3] = {col.x, col.y, col.z};
                for (int k = 0; k < 3; ++k)
                    p[k] = rgb[k] * col.w + p[k] * (1 - col.w);
            }
    }
    return px;
}

struct Case {
    const char* what;
    Scene scene;
    size_t runs;  // how many draws the regrouping needs
};

Scene buttons() {  // two buttons side by side, each a face and then its label
    return Scene{}
        .rect(2, 2, 22, 20, IM_COL32(40, 60, 90, 240), false)
        .rect(6, 8, 18, 14, IM_COL32(255, 255, 255, 255), true)
        .rect(26, 2, 46, 20, IM_COL32(90, 60, 40, 240), false)
        .rect(30, 8, 42, 14, IM_COL32(255, 200, 0, 255), true);
}

Scene veil() {  // a label, then a dark veil over the whole canvas, then a dialog's face and text on it
    return Scene{}
        .rect(4, 4, 20, 10, IM_COL32(255, 255, 255, 255), true)
        .rect(0, 0, 48, 24, IM_COL32(0, 0, 0, 120), false)
        .rect(10, 6, 38, 18, IM_COL32(30, 30, 60, 230), false)
        .rect(14, 10, 34, 14, IM_COL32(255, 255, 0, 255), true);
}

Scene manyLabels() {  // more separate labels than the stretch keeps boxes for, each on its own face
    Scene s;
    for (int i = 0; i < 20; ++i) {
        const float x = static_cast<float>(i % 10) * 4.8f, y = i < 10 ? 1.0f : 13.0f;
        s.rect(x, y, x + 4.4f, y + 10, IM_COL32(20 * (i % 10), 80, 140, 200), false);
        s.rect(x + 1, y + 3, x + 3.4f, y + 7, IM_COL32(255, 255, 255, 255), true);
    }
    // A bar across the first row last: it must land over the earliest labels too.
    s.rect(0, 4, 48, 8, IM_COL32(200, 0, 0, 160), false);
    return s;
}

}  // namespace

TEST(UiDrawOrder, RegroupedRunsBlendExactlyAsImGuisOrder) {
    const Case cases[] = {
        {"two buttons", buttons(), 2},
        {"a veil over a label", veil(), 3},
        {"more labels than boxes", manyLabels(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiGl gl;
        std::vector<uint16_t> out{7, 7, 7};  // what was there before stays
        std::vector<UiGl::Run> runs;
        gl.orderRuns(c.scene.vertices.data(), c.scene.indices.data(),
                     static_cast<uint32_t>(c.scene.indices.size()), kWhiteU, kWhiteV, 64, 64, out, runs);
        ASSERT_EQ(out.size(), c.scene.indices.size() + 3);
        EXPECT_EQ((std::vector<uint16_t>(out.begin(), out.begin() + 3)), (std::vector<uint16_t>{7, 7, 7}));
        // The runs tile what was appended, each one program's triangles only.
        uint32_t next = 3;
        std::vector<uint16_t> drawn;
        for (const UiGl::Run& r : runs) {
            EXPECT_EQ(r.first, next);
            EXPECT_GT(r.count, 0u);
            for (uint32_t i = r.first; i < r.first + r.count; ++i) {
                const bool white = c.scene.vertices[out[i]].uv.x == kWhiteU;
                EXPECT_EQ(white, !r.textured) << "index " << i;
                drawn.push_back(out[i]);
            }
            next = r.first + r.count;
        }
        EXPECT_EQ(next, out.size());
        if (c.runs) {
            EXPECT_EQ(runs.size(), c.runs);
        }
        EXPECT_EQ(blend(c.scene, drawn), blend(c.scene, c.scene.indices));
    }
}

TEST(UiDrawOrder, OnlySpritesAtTheirOwnSizeOnWholePixelsAreReadUnfiltered) {
    constexpr float kTex = 64;
    struct Sprite {
        const char* what;
        float x0, y0, x1, y1;  // on screen
        float u0, v0;  // the texel at the top left corner
        float texelsPerPixel;
        bool exact;
    } cases[] = {
        {"its own size on whole pixels", 10, 4, 26, 20, 8, 30, 1, true},
        {"its own size a half pixel off", 10.5f, 4, 26.5f, 20, 8, 30, 1, false},
        {"at twice its size", 10, 4, 42, 36, 8, 30, 0.5f, false},
        {"at half its size", 10, 4, 18, 12, 8, 30, 2, false},
    };
    for (const Sprite& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        const float w = (c.x1 - c.x0) * c.texelsPerPixel, h = (c.y1 - c.y0) * c.texelsPerPixel;
        s.quad(c.x0, c.y0, c.x1, c.y1, {c.u0 / kTex, c.v0 / kTex}, {(c.u0 + w) / kTex, (c.v0 + h) / kTex},
               IM_COL32_WHITE);
        s.rect(50, 2, 60, 8, IM_COL32(40, 60, 90, 240), false);  // a face beside it: its own run
        UiGl gl;
        std::vector<uint16_t> out;
        std::vector<UiGl::Run> runs;
        gl.orderRuns(s.vertices.data(), s.indices.data(), static_cast<uint32_t>(s.indices.size()), kWhiteU,
                     kWhiteV, kTex, kTex, out, runs);
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_FALSE(runs[0].textured);
        EXPECT_FALSE(runs[0].exact);
        EXPECT_TRUE(runs[1].textured);
        EXPECT_EQ(runs[1].exact, c.exact);
    }
}
