// The rounded face the menus and the HUD are drawn with, read off its mesh: it covers the rounded
// rectangle exactly once (no gap, no piece drawn twice), shades from top to bottom and ends in its
// rim's colour at the outline.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>

#include "platform/desktop/ui_layer.h"

using namespace zv;

namespace {

class UiFaceMesh : public ::testing::Test {
  protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no imgui.ini left in the working directory
        io.DisplaySize = {400, 300};
        unsigned char* px = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
        ImGui::NewFrame();
        list = ImGui::GetBackgroundDrawList();
    }
    void TearDown() override {
        ImGui::EndFrame();
        ImGui::DestroyContext();
    }
    // The area covered, each triangle weighted by its corners' mean alpha: the soft edge's ring counts
    // half, which is where its outline lies.
    double coverage() const {
        double area = 0;
        for (int i = 0; i + 2 < list->IdxBuffer.Size; i += 3) {
            const ImDrawVert& a = list->VtxBuffer[list->IdxBuffer[i]];
            const ImDrawVert& b = list->VtxBuffer[list->IdxBuffer[i + 1]];
            const ImDrawVert& c = list->VtxBuffer[list->IdxBuffer[i + 2]];
            const double cross =
                (b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) - (c.pos.x - a.pos.x) * (b.pos.y - a.pos.y);
            const double alpha = ((a.col >> IM_COL32_A_SHIFT & 0xff) + (b.col >> IM_COL32_A_SHIFT & 0xff) +
                                  (c.col >> IM_COL32_A_SHIFT & 0xff)) /
                                 (3.0 * 255);
            area += std::fabs(cross) * 0.5 * alpha;
        }
        return area;
    }
    ImDrawList* list = nullptr;
};

struct FaceCase {
    const char* what;
    float w, h, rounding;
    bool softEdge;
    float rimWidth;
};

class UiFaceCover : public UiFaceMesh, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(UiFaceCover, CoversTheRoundedRectangleOnce) {
    const FaceCase& c = GetParam();
    if (!c.softEdge) list->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    UiFace f{{0.2f, 0.3f, 0.4f, 1}, {0.2f, 0.3f, 0.4f, 1}, {0.2f, 0.3f, 0.4f, 1}, c.rimWidth};
    fillRoundedFace(*list, {20, 30}, {20 + c.w, 30 + c.h}, f, c.rounding);
    const float r = std::min(c.rounding, std::min(c.w, c.h) * 0.5f);
    const double exact = c.w * c.h - (4 - 3.14159265) * r * r;
    // Six points on a quarter circle cut a little off each corner's arc.
    EXPECT_NEAR(coverage(), exact, exact * 0.01 + 4 * r * 0.1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, UiFaceCover,
                         ::testing::Values(FaceCase{"a button", 140, 110, 16, true, 1.5f},
                                           FaceCase{"no soft edge", 140, 110, 16, false, 0},
                                           FaceCase{"a pill: rounding over half the height", 200, 20, 30,
                                                    true, 0},
                                           FaceCase{"a thick rim", 300, 200, 14, true, 3},
                                           FaceCase{"barely rounded", 80, 40, 1, true, 0}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(UiFaceMesh, ShadesFromTopToBottomAndEndsInItsRim) {
    UiFace f{{1, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}, 2};
    fillRoundedFace(*list, {0, 0}, {100, 100}, f, 10);
    auto red = [](ImU32 c) { return static_cast<int>(c >> IM_COL32_R_SHIFT & 0xff); };
    auto green = [](ImU32 c) { return static_cast<int>(c >> IM_COL32_G_SHIFT & 0xff); };
    auto alpha = [](ImU32 c) { return static_cast<int>(c >> IM_COL32_A_SHIFT & 0xff); };
    // Inside the rim the shade follows the height: light near the top, dark near the bottom.
    int topShade = -1, bottomShade = 256, rimPoints = 0, clearPoints = 0;
    for (const ImDrawVert& v : list->VtxBuffer) {
        if (alpha(v.col) == 0) {
            ++clearPoints;
        } else if (red(v.col) == 255 && green(v.col) == 0) {
            ++rimPoints;
        } else if (v.pos.y < 12) {
            topShade = std::max(topShade, green(v.col));
        } else if (v.pos.y > 88) {
            bottomShade = std::min(bottomShade, green(v.col));
        }
    }
    EXPECT_GT(topShade, 220);
    EXPECT_LT(bottomShade, 35);
    EXPECT_EQ(rimPoints, clearPoints)
        << "the rim's ring of points, then the soft edge's clear ring outside it";
    EXPECT_GT(rimPoints, 4);
}

}  // namespace
