// The showroom's orbit camera under drag and the wheel: it turns with the drag, never over a button,
// stays within its distance limits, and does nothing without a target.
#include <gtest/gtest.h>

#include <cmath>

#include "common/fixture.h"
#include "platform/input/input.h"
#include "presentation/CameraOrbit.h"

using namespace zv;

// Puts a camera in a scene, feeds it made-up pointer and wheel input at the start of each frame,
// and checks its angles, distance and position. The tests set the fixture's input fields, the
// beginFrame hook copies them into the input state, and frames() lets the camera act on them. The
// fields stay as set until a test changes them, so a drag or a wheel turn repeats on each frame
// run. The angle clamp is tested by itself, without a scene.
class CameraOrbitTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The fields are written after Input::beginFrame(), so that its own update of the state
        // cannot replace them.
        engine->hooks().beginFrame = [this] {
            Input::beginFrame();
            InputState& s = Input::state();
            s.pointerHeld = dragging;
            s.pointerDelta = drag;
            s.scroll = wheel;
            s.pointerOverUI = overUI;
        };
    }
    CameraOrbit* make(bool withTarget = true) {
        build(std::string(R"({"objects": [{"name": "Car", "position": [0, 0.75, 0]},
            {"name": "Cam", "position": [0, 3.4, -15], "rotation": [9, 0, 0],
             "components": [{"type": "CameraOrbit", "distance": 15)") +
              (withTarget ? R"(, "target": "@Car")" : "") + "}]}]}");
        return findByPath("Cam")->getComponent<CameraOrbit>();
    }
    Vec3 camPos() { return findByPath("Cam")->transform().position(); }
    bool dragging = false, overUI = false;
    Vec2 drag;
    float wheel = 0;
};

TEST_F(CameraOrbitTest, ADragTurnsItAroundTheTargetAtItsDistance) {
    CameraOrbit* orbit = make();
    frames(1);
    float yaw0 = orbit->xDeg;
    dragging = true;
    drag = {10, 0};  // 10 px right: one axis unit, 200 * 0.02 = 4 degrees
    frames(5);
    // Five frames with the same 10 px drag make 5 * 4 = 20 degrees.
    EXPECT_NEAR(orbit->xDeg - yaw0, 20, 1e-3);
    Vec3 car{0, 0.75f, 0};
    Vec3 p = camPos();
    Vec3 flat{p.x - car.x, 0, p.z - car.z};
    EXPECT_LT(p.x, 0) << "a drag right turns the view right: the camera swings round to the car's left";
    float pitchCos = std::cos(9 * 3.14159265f / 180);
    // The camera is tilted by 9 degrees, so its distance along the ground is 15 * cos(9°), about
    // 14.8, and not the full 15.
    EXPECT_NEAR(std::sqrt(flat.x * flat.x + flat.z * flat.z), 15 * pitchCos, 0.05f);
}

TEST_F(CameraOrbitTest, ADragOverAButtonLeavesItWhereItWas) {
    make();
    // The camera first takes up its orbit position, so the comparison is not with the spot the
    // scene gave it.
    frames(2);
    Vec3 before = camPos();
    dragging = true;
    overUI = true;
    drag = {40, 25};
    frames(10);
    Vec3 after = camPos();
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.z, before.z);
}

TEST_F(CameraOrbitTest, TheWheelZoomsOnlyWithinItsLimits) {
    CameraOrbit* orbit = make();
    frames(1);
    // The second pass starts from the near limit the first one reached, so it crosses the whole
    // range. The 300 frames give currentDistance time to close in on desiredDistance.
    for (float notches : {50.0f, -50.0f}) {
        wheel = notches;
        frames(300);
        float limit = notches > 0 ? orbit->minDistance : orbit->maxDistance;
        EXPECT_FLOAT_EQ(orbit->desiredDistance, limit) << notches;
        EXPECT_NEAR(orbit->currentDistance, limit, 1e-3) << notches;
        EXPECT_GE(orbit->currentDistance, 0.6f);
        EXPECT_LE(orbit->currentDistance, 20.0f);
    }
}

TEST_F(CameraOrbitTest, NoTargetNoMove) {
    make(false);
    frames(1);
    dragging = true;
    drag = {30, 30};
    wheel = 5;
    frames(10);
    Vec3 p = camPos();
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 3.4f);
    EXPECT_FLOAT_EQ(p.z, -15);
}

TEST(CameraOrbitClampAngle, WrapsOnceThenClamps) {
    struct {
        // Wrapping shifts by one full turn, -370 + 360 = -10, and needs no clamp afterwards; 100
        // needs no wrap and is cut to 80.
        float in, out;
    } cases[] = {{-370, -10}, {370, 10}, {100, 80}, {-100, -80}, {45, 45}};
    for (auto c : cases)
        EXPECT_FLOAT_EQ(CameraOrbit::ClampAngle(c.in, -80, 80), c.out) << c.in;
}
