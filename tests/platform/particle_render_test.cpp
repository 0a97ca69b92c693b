// Particles in the window (offscreen driver, a real GL context): drawn where they are, facing the camera,
// one draw per material whatever the number of systems.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/window_fixture.h"
#include "platform/render/renderer.h"

using namespace zv;

namespace {

class ParticleWindow : public test::WindowFixture {
  protected:
    // Pixels in the left, middle and right thirds that are clearly redder than they are green and blue.
    void redByThird(int out[3]) {
        desktop.renderScene();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        desktop.readPixels(px, w, h);
        out[0] = out[1] = out[2] = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                if (p[0] > 150 && p[1] < 90 && p[2] < 90) ++out[x * 3 / w];
            }
    }
};

TEST_F(ParticleWindow, GlowAndSmokeDrawWhereTheyAreInOneDrawPerMaterial) {
    // A dark sky and no fog, so red pixels are the particles' own.
    build(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 60}]},
        {"name": "Env", "components": [{"type": "Environment", "sky": [0, 0, 0, 1], "fog": [0, 0, 0, 1],
                                        "fogStart": 500, "fogEnd": 900}]},
        {"name": "GlowA", "position": [7, 0, 12], "components": [{"type": "ParticleSystem", "rate": 0,
            "burst": 6, "speed": 0, "lifetime": 10, "startSize": 1.5, "endSize": 1.5, "color": [1, 0, 0, 1],
            "endColor": [1, 0, 0, 1]}]},
        {"name": "GlowB", "position": [7, 1.5, 12], "components": [{"type": "ParticleSystem", "rate": 0,
            "burst": 6, "speed": 0, "lifetime": 10, "startSize": 1.5, "endSize": 1.5, "color": [1, 0, 0, 1],
            "endColor": [1, 0, 0, 1]}]},
        {"name": "Smoke", "position": [-7, 0, 12], "components": [{"type": "ParticleSystem", "rate": 0,
            "burst": 6, "speed": 0, "lifetime": 10, "startSize": 1.5, "endSize": 1.5, "color": [1, 0, 0, 1],
            "endColor": [1, 0, 0, 1], "additive": false}]}]})");
    frames(1);
    int red[3];
    redByThird(red);
    EXPECT_GT(red[2], 200) << "the glowing ones, on the right";
    EXPECT_GT(red[0], 200) << "the smoke, on the left";
    EXPECT_LT(red[1], red[2] / 10) << "nothing where there are none";
    EXPECT_EQ(desktop.renderer().stats().particleDrawCalls, 2) << "three systems, two materials";

    findByPath("Smoke")->setActive(false);
    redByThird(red);
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(desktop.renderer().stats().particleDrawCalls, 1);
}

TEST_F(ParticleWindow, SmokeTheCameraDrivesIntoFadesAwayAGlowThatCloseStillShows) {
    // One big puff a metre in front of the lens on the left, one glow on the right: a trail that passes
    // the camera must not paint half the screen with one quad, a muzzle flash by the cab window still
    // shows.
    build(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 60}]},
        {"name": "Env", "components": [{"type": "Environment", "sky": [0, 0, 0, 1], "fog": [0, 0, 0, 1],
                                        "fogStart": 500, "fogEnd": 900}]},
        {"name": "Near", "position": [-0.6, 0, 1], "components": [{"type": "ParticleSystem", "rate": 0,
            "burst": 4, "speed": 0, "lifetime": 10, "startSize": 0.8, "endSize": 0.8, "color": [1, 0, 0, 1],
            "endColor": [1, 0, 0, 1], "additive": false}]},
        {"name": "Glow", "position": [0.6, 0, 1], "components": [{"type": "ParticleSystem", "rate": 0,
            "burst": 4, "speed": 0, "lifetime": 10, "startSize": 0.8, "endSize": 0.8, "color": [1, 0, 0, 1],
            "endColor": [1, 0, 0, 1]}]}]})");
    frames(1);
    int red[3];
    redByThird(red);
    EXPECT_LT(red[0], 50) << "the smoke at 1 m";
    EXPECT_GT(red[2], 2000) << "the glow at 1 m";

    // The same puff 6 m out is drawn in full.
    findByPath("Glow")->setActive(false);
    findByPath("Near")->transform().setPosition({-3.6f, 0, 6});
    findByPath("Near")->setActive(false);
    findByPath("Near")->setActive(true);
    frames(1);
    redByThird(red);
    EXPECT_GT(red[0], 200) << "the smoke at 6 m";
}

}  // namespace
