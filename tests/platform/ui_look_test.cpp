// The menus' one look, read off the window: a button at rest, pressed, unusable and locked each
// look their own way, a panel has rounded corners and a shadow, and labels stay inside their buttons
// at the phone's and the big screen's sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/window_fixture.h"
#include "platform/ui/widgets.h"

using namespace zv;

namespace {

class DesktopUiLook : public test::WindowFixture {
  protected:
    DesktopUiLook() { openAtSetUp = false; }  // each case opens the size it looks at
    bool openWindow(int width, int height) {
        std::string err;
        return WindowFixture::openWindow(width, height, err);
    }
    void grab() {
        frames(1);
        desktop.render();
        desktop.readPixels(px, w, h);
    }
    // The pixel at a point given in reference pixels (1280x720).
    const uint8_t* at(float rx, float ry) const {
        int x = static_cast<int>(rx * w / 1280), y = static_cast<int>(ry * h / 720);
        return &px[(static_cast<size_t>(y) * w + x) * 4];
    }
    static int sum(const uint8_t* p) { return p[0] + p[1] + p[2]; }
    static int spread(const uint8_t* p) {
        return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
    }
    std::vector<uint8_t> px;
    int w = 0, h = 0;
};

TEST_F(DesktopUiLook, ButtonsAtRestPressedUnusableAndLockedLookApart) {
    if (!openWindow(1280, 720)) GTEST_SKIP() << "no GL context";
    build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Rest", "position": [200, 200, 0], "scale": [200, 80, 1], "components": [{"type": "Button"}]},
        {"name": "Pressed", "position": [500, 200, 0], "scale": [200, 80, 1], "components": [{"type": "Button"}]},
        {"name": "Unusable", "position": [800, 200, 0], "scale": [200, 80, 1],
         "components": [{"type": "Button", "interactable": false}]},
        {"name": "Lock", "position": [1100, 200, 0], "scale": [200, 80, 1], "components": [{"type": "Button"}]},
        {"name": "Panel", "position": [640, 500, 0], "scale": [400, 200, 1],
         "components": [{"type": "Image", "color": [0.2, 0.6, 0.3, 1]}]}]}]})");
    findByPath("Canvas/Pressed")->getComponent<Button>()->pointerDown();
    grab();
    const uint8_t *rest = at(200, 215), *pressed = at(500, 215), *unusable = at(800, 215),
                  *locked = at(1100, 215);
    EXPECT_GT(pressed[2], rest[2] + 40) << "a pressed button lights up blue";
    EXPECT_LT(spread(unusable), spread(rest)) << "an unusable one is grey";
    EXPECT_GT(locked[0], locked[2] + 15) << "a locked one is red-brown";
    const uint8_t* badge = at(1100 - 100 + 7, 200 - 40 - 3);
    EXPECT_GT(badge[0], 200) << "with a gold padlock on its corner";
    EXPECT_GT(badge[1], 140);
    EXPECT_LT(badge[2], 120);
    EXPECT_GT(sum(at(200, 200 - 40 + 12)), sum(at(200, 200 + 40 - 12))) << "lit from above";
    EXPECT_LT(sum(at(200, 200 + 40 + 2)), sum(at(200, 200 + 40 + 30)) + 1) << "a shadow below";
    // The panel: its colour inside, the background in its very corner, a shadow below its edge.
    EXPECT_GT(at(640, 500)[1], 130);
    const uint8_t* corner = at(640 - 200 + 1, 500 - 100 + 1);
    EXPECT_GT(corner[2], corner[1]) << "rounded corners: the sky-blue clear shows in them";
    EXPECT_GT(at(640, 500 + 100 - 3)[1], 130);
}

// A label's box stays inside its button at the window sizes a player has, so the layout scales the
// text with the buttons.
class DesktopUiLookSizes : public DesktopUiLook, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(DesktopUiLookSizes, LabelsStayInsideTheirButtons) {
    auto [width, height] = GetParam();
    if (!openWindow(width, height)) GTEST_SKIP() << "no GL context";
    build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Play", "position": [640, 360, 0], "scale": [240, 70, 1],
         "components": [{"type": "Button", "interactable": false},
                        {"type": "Text", "text": "WWWWWWW", "size": 28, "color": [1, 1, 0, 1]}]}]}]})");
    grab();
    int minX = w, maxX = -1, minY = h, maxY = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            if (p[0] > 110 && p[1] > 110 && p[2] < 60)
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
                maxY = std::max(maxY, y);
        }
    ASSERT_GE(maxX, 0) << "the label is drawn";
    const float sx = static_cast<float>(w) / 1280, sy = static_cast<float>(h) / 720, s = std::min(sx, sy);
    EXPECT_GT(minX, 640 * sx - 120 * s);
    EXPECT_LT(maxX, 640 * sx + 120 * s);
    EXPECT_GT(minY, 360 * sy - 35 * s);
    EXPECT_LT(maxY, 360 * sy + 35 * s);
    EXPECT_GT(maxX - minX, 60 * s) << "and readable: not shrunk to a smudge";
}

INSTANTIATE_TEST_SUITE_P(Windows, DesktopUiLookSizes,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{854, 480}));

}  // namespace
