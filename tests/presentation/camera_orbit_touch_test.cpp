// The garage's orbit camera under real touch and gamepad events pumped through the window's event
// loop: one finger turns it, two fingers pinch its distance in and out within its limits without
// turning it, a second finger joining a drag does not make the view jump, and the right stick turns
// and tilts it (nothing inside its dead zone).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

#include "common/event_pump_fixture.h"
#include "presentation/CameraOrbit.h"

using namespace zv;

namespace {

class OrbitTouch : public test::EventPumpFixture {
  protected:
    void SetUp() override {
        EventPumpFixture::SetUp();
        build(R"({"objects": [{"name": "Car", "position": [0, 0.75, 0]},
            {"name": "Cam", "position": [0, 3.4, -15], "rotation": [9, 0, 0],
             "components": [{"type": "CameraOrbit", "target": "@Car", "distance": 12, "minDistance": 7,
                             "maxDistance": 20}]}]})");
        orbit = findByPath("Cam")->getComponent<CameraOrbit>();
        frame(2);
    }
    // A finger event at a point of the window, in 0..1 of its width and height.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Two fingers either side of the centre, `gap` apart, moved apart to `to` over `steps` frames.
    void pinch(float gap, float to, int steps) {
        finger(SDL_FINGERDOWN, 1, 0.5f - gap / 2, 0.5f);
        finger(SDL_FINGERDOWN, 2, 0.5f + gap / 2, 0.5f);
        frame();
        for (int i = 1; i <= steps; ++i) {
            float g = gap + (to - gap) * i / steps;
            finger(SDL_FINGERMOTION, 1, 0.5f - g / 2, 0.5f);
            finger(SDL_FINGERMOTION, 2, 0.5f + g / 2, 0.5f);
            frame();
        }
        finger(SDL_FINGERUP, 1, 0.5f - to / 2, 0.5f);
        finger(SDL_FINGERUP, 2, 0.5f + to / 2, 0.5f);
        frame();
    }
    void stick(int axis, float travel) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = 7;  // no controller is opened: SDL reports only the one the desktop opened
        e.caxis.axis = static_cast<Uint8>(axis);
        e.caxis.value = static_cast<Sint16>(travel * 32767);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    CameraOrbit* orbit = nullptr;
};

TEST_F(OrbitTouch, OneFingerDraggingTurnsIt) {
    const float yaw = orbit->xDeg;
    finger(SDL_FINGERDOWN, 5, 0.3f, 0.5f);
    frame();
    for (int i = 1; i <= 10; ++i) {
        finger(SDL_FINGERMOTION, 5, 0.3f + 0.02f * i, 0.5f);
        frame();
    }
    finger(SDL_FINGERUP, 5, 0.5f, 0.5f);
    frame();
    EXPECT_GT(orbit->xDeg - yaw, 20) << "a drag to the right turns it";
}

struct PinchCase {
    const char* what;
    float from, to;  // the fingers' gap, a fraction of the window's width
    int steps;
    float low, high;  // where desiredDistance ends up, from 12
};
class OrbitPinch : public OrbitTouch, public ::testing::WithParamInterface<PinchCase> {};

TEST_P(OrbitPinch, TwoFingersZoomWithinTheLimitsWithoutTurning) {
    const PinchCase& c = GetParam();
    const float yaw = orbit->xDeg, pitch = orbit->yDeg;
    pinch(c.from, c.to, c.steps);
    EXPECT_GE(orbit->desiredDistance, c.low) << c.what;
    EXPECT_LE(orbit->desiredDistance, c.high) << c.what;
    EXPECT_FLOAT_EQ(orbit->xDeg, yaw) << c.what << ": a pinch turns nothing";
    EXPECT_FLOAT_EQ(orbit->yDeg, pitch) << c.what;
}
INSTANTIATE_TEST_SUITE_P(
    Pinches, OrbitPinch,
    ::testing::Values(PinchCase{"spreading moves it in", 0.1f, 0.3f, 10, 8, 11},
                      PinchCase{"closing moves it out", 0.3f, 0.1f, 10, 13, 18},
                      PinchCase{"a wide spread stops at the nearest", 0.05f, 0.95f, 100, 7, 7},
                      PinchCase{"a wide close stops at the farthest", 0.95f, 0.05f, 100, 20, 20}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(OrbitTouch, ASecondFingerJoiningADragDoesNotMakeTheViewJump) {
    finger(SDL_FINGERDOWN, 1, 0.3f, 0.5f);
    frame();
    const float start = orbit->xDeg;
    finger(SDL_FINGERMOTION, 1, 0.31f, 0.5f);
    frame();
    const float yaw = orbit->xDeg, step = yaw - start;  // one small move's turn
    ASSERT_GT(step, 0);
    finger(SDL_FINGERDOWN, 2, 0.9f, 0.2f);  // far from the first
    frame();
    EXPECT_LT(std::abs(orbit->xDeg - yaw), 1) << "no turn towards the second finger";
    finger(SDL_FINGERUP, 2, 0.9f, 0.2f);
    frame();
    finger(SDL_FINGERMOTION, 1, 0.32f, 0.5f);
    frame();
    EXPECT_NEAR(orbit->xDeg - yaw, step, 0.01f) << "nor back once it lifts: the first finger drags on";
}

struct StickCase {
    const char* what;
    int axis;
    float travel;
    float yaw, pitch;  // degrees turned in half a second
};
class OrbitStick : public OrbitTouch, public ::testing::WithParamInterface<StickCase> {};

// Half a second at 300 reference pixels a second of full travel, as a drag turns it (0.1 axis units a
// pixel, 200 degrees an axis unit, times 0.02).
TEST_P(OrbitStick, TheRightStickTurnsAndTiltsIt) {
    const StickCase& c = GetParam();
    const float yaw = orbit->xDeg, pitch = orbit->yDeg;
    stick(c.axis, c.travel);
    frame(30);
    stick(c.axis, 0);
    frame(2);
    EXPECT_NEAR(orbit->xDeg - yaw, c.yaw, 1.5f) << c.what;
    EXPECT_NEAR(orbit->yDeg - pitch, c.pitch, 1.5f) << c.what;
}
INSTANTIATE_TEST_SUITE_P(
    Sticks, OrbitStick,
    ::testing::Values(StickCase{"right", SDL_CONTROLLER_AXIS_RIGHTX, 0.8f, 48, 0},
                      StickCase{"left", SDL_CONTROLLER_AXIS_RIGHTX, -0.8f, -48, 0},
                      StickCase{"down looks from higher up", SDL_CONTROLLER_AXIS_RIGHTY, 0.5f, 0, 30},
                      StickCase{"inside the dead zone", SDL_CONTROLLER_AXIS_RIGHTX, 0.1f, 0, 0},
                      StickCase{"the left stick is the tilt, not this", SDL_CONTROLLER_AXIS_LEFTX, 0.8f, 0,
                                0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
