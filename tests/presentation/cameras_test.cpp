// The small cameras: the chase presets' toggles, the list follower with an index out of its list, the
// view cycler, the fixed-offset rider, and the stage's on-screen view and boost buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "platform/input/input.h"
#include "platform/store/prefs.h"
#include "platform/ui/widgets.h"
#include "presentation/CameraChange.h"
#include "presentation/CarCamera.h"
#include "presentation/MouseLook2.h"
#include "presentation/MyControl.h"
#include "presentation/SmoothFollow.h"
#include "presentation/SmoothFollow1.h"

using namespace zv;

// Nothing is added to the shared engine fixture; the name only groups the tests that need no
// special input.
class Cameras : public test::EngineFixture {};

TEST_F(Cameras, ChasePresetsToggleAndTwoPressesReturnToTheFirstPreset) {
    build(
        R"({"objects": [{"name": "A", "components": [{"type": "SmoothFollow1"}, {"type": "SmoothFollow"}]}]})");
    // Both followers sit on one object and no frame is run, so the distances and heights checked
    // below come straight from ChangeCamera and not from any following.
    auto* one = findByPath("A")->getComponent<SmoothFollow1>();
    auto* list = findByPath("A")->getComponent<SmoothFollow>();
    one->ChangeCamera();
    EXPECT_FLOAT_EQ(one->distance, 18);
    EXPECT_FLOAT_EQ(one->height, 8);
    one->ChangeCamera();
    EXPECT_FLOAT_EQ(one->distance, 10);
    EXPECT_FLOAT_EQ(one->height, 5);
    list->ChangeCamera();
    list->ChangeCamera();
    EXPECT_FLOAT_EQ(list->distance, 7) << "not the construction values";
    EXPECT_FLOAT_EQ(list->height, 2.75f);
    // The distance is still 10 from the second press, so an unchanged 10 after this call means the
    // toggle did not go on to 18.
    one->currentCamera = 3;
    one->ChangeCamera();
    EXPECT_FLOAT_EQ(one->distance, 10) << "any other preset is left alone";
}

TEST_F(Cameras, TheListFollowerWithAnIndexOutsideItsListStaysPut) {
    // The target list holds one entry, so index 3 points past its only valid index, 0. The car
    // stands at z 50 and the camera at z 3, far enough apart that any following would show in z.
    build(R"({"objects": [{"name": "Car", "position": [5, 0, 50]},
        {"name": "Cam", "position": [1, 2, 3], "components": [{"type": "SmoothFollow", "target": ["@Car"], "a": 3,
         "rotationDamping": 3, "heightDamping": 2}]}]})");
    frames(5);
    EXPECT_FLOAT_EQ(findByPath("Cam")->transform().position().z, 3);
    // The same component is given a valid index, which shows that the frames with a bad one did
    // not switch it off for good. Z must then go from 3 to between 35 and 50 within five frames,
    // so it takes up its place behind the car almost at once.
    findByPath("Cam")->getComponent<SmoothFollow>()->a = 0;
    frames(5);
    EXPECT_LT(findByPath("Cam")->transform().position().z, 50) << "behind the car";
    EXPECT_GT(findByPath("Cam")->transform().position().z, 35);
}

TEST_F(Cameras, ThreeViewPressesReturnToNormalWithTheFarCameraLeftOff) {
    // Only N starts active, so exactly one of the three views is on before the first press.
    build(R"({"objects": [{"name": "N"}, {"name": "F", "active": false}, {"name": "P", "active": false},
        {"name": "Switch", "components": [{"type": "CameraChange", "Normalcam": "@N", "FarCam": "@F", "FPCam": "@P"}]}]})");
    auto* sw = findByPath("Switch")->getComponent<CameraChange>();
    // Reads the flags in the order N, F, P and looks the objects up again on each call, so every
    // comparison sees the state of that moment.
    auto active = [&] {
        return std::vector<bool>{findByPath("N")->activeSelf(), findByPath("F")->activeSelf(),
                                 findByPath("P")->activeSelf()};
    };
    sw->NextView();
    EXPECT_EQ(active(), (std::vector<bool>{true, false, false})) << "lands 0.01 s later";
    // Two frames are about 0.033 s, which is past the 0.01 s delay of the switch.
    frames(2);
    EXPECT_EQ(active(), (std::vector<bool>{false, true, false}));
    sw->NextView();
    frames(2);
    EXPECT_EQ(active(), (std::vector<bool>{false, false, true}));
    sw->NextView();
    frames(2);
    // The third press wraps the mode back to 0. The object flags are checked as well, because the
    // mode alone would not show that F and P were switched off.
    EXPECT_EQ(sw->CamMode, 0);
    EXPECT_EQ(active(), (std::vector<bool>{true, false, false}));
}

TEST_F(Cameras, TheRiderKeepsItsStartingOffsetToThePlayer) {
    build(R"({"objects": [{"name": "player", "position": [0, 0.6, 0]},
        {"name": "Bar", "position": [0, 3, 0.5], "components": [{"type": "fallowPlayer", "player": "@player"}]}]})");
    // This frame lets the rider take its offset before the player is moved: (0, 3, 0.5) minus (0,
    // 0.6, 0) is (0, 2.4, 0.5). Added to the new place (2, 0.6, 40), it gives the (2, 3, 40.5)
    // expected below.
    frames(1);
    findByPath("player")->transform().setPosition({2, 0.6f, 40});
    frames(1);
    Vec3 p = findByPath("Bar")->transform().position();
    EXPECT_FLOAT_EQ(p.x, 2);
    EXPECT_FLOAT_EQ(p.y, 3);
    EXPECT_FLOAT_EQ(p.z, 40.5f);
}

class StageCameraButtons : public test::EngineFixture {};

TEST_F(StageCameraButtons, TheViewButtonSwitchesTheCarCameraAndBoostShowsTheFlameWhileHeld) {
    // Saved before the scene is loaded, so that the stage starts in this mode.
    Prefs::SetInt(Key::selectedMode, 1);
    loadGameScene("Stage_1");
    frames(2);
    auto* car = findByPath("Main Camera")->getComponent<CarCamera>();
    int before = car->cameraSwitchCount;
    findByPath("Canvas/ViewButtons/View")->getComponent<Button>()->press();
    frames(1);
    EXPECT_NE(car->cameraSwitchCount, before);
    auto* boost = findByPath("Canvas/ViewButtons/Boost")->getComponent<Button>();
    // Down and up are sent apart, unlike the single press() used for the view button, because the
    // flame has to be seen while the button is still held.
    boost->pointerDown();
    frames(2);
    EXPECT_TRUE(findByPath("PlayerDressing/BoostFlame/Flame")->activeSelf());
    boost->pointerUp();
    frames(2);
    EXPECT_FALSE(findByPath("PlayerDressing/BoostFlame/Flame")->activeSelf());
}

// The touch showroom camera and the mouse look under a held, moving pointer.
class DragCameras : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The engine's own input step runs first and the made-up pointer is written after it, so
        // that step cannot overwrite the values. The hook reads drag through this, so a test
        // changes the movement from the next frame on by assigning it.
        engine->hooks().beginFrame = [this] {
            Input::beginFrame();
            Input::state().pointerHeld = true;
            Input::state().pointerDelta = drag;
        };
    }
    // Pointer movement fed in on each frame, in pixels; a positive y goes down the screen.
    Vec2 drag;
};

TEST_F(DragCameras, TheTouchShowroomCameraClimbsToTenAndSinksToMinusOneOnly) {
    build(R"({"objects": [{"name": "Car"},
        {"name": "Cam", "position": [0, 2, -8], "components": [{"type": "cam_routation", "target": "@Car"}]}]})");
    Transform& cam = findByPath("Cam")->transform();
    drag = {0, 10};  // down the screen: up, as the camera reads a finger
    frames(300);
    // The height is tested before a step and not cut back to the limit, so the camera may end a
    // little over 10, by less than 0.3.
    EXPECT_GE(cam.position().y, 10);
    EXPECT_LT(cam.position().y, 10.3f);
    // The camera starts this run just above its upper limit, so the run also shows that standing
    // past one limit does not block the way back to the other.
    drag = {0, -10};
    frames(300);
    EXPECT_LE(cam.position().y, -1);
    EXPECT_GT(cam.position().y, -1.3f);
}

TEST_F(DragCameras, MouseLookPitchStaysWithinItsLimits) {
    build(R"({"objects": [{"name": "Eye", "components": [{"type": "MouseLook2", "axes": 2}]}]})");
    auto* look = findByPath("Eye")->getComponent<MouseLook2>();
    drag = {0, -100};  // up the screen
    // Thirty frames of 100 pixels are far more than the range needs, so the angle has to rest
    // exactly on its limit.
    frames(30);
    EXPECT_FLOAT_EQ(look->rotationY, 60);
    drag = {0, 100};
    frames(30);
    EXPECT_FLOAT_EQ(look->rotationY, -60);
    // At rotationY -60 the pitch is +60 and reads as plain 60; at the other limit it would read as
    // 300.
    EXPECT_NEAR(findByPath("Eye")->transform().localEulerAngles().x, 60, 1e-3)
        << "-rotationY, read in [0, 360)";
}

// The drag showroom camera turns by the drag's movement, not by where the pointer is: a small steady
// drag turns it a few degrees a frame, the way it goes, wherever on the screen the pointer sits.
struct DragTurn {
    Vec2 pointer;  // where the pointer is, reference pixels
    float dx;  // pixels a frame
    float turned;  // degrees about the car over 5 frames: 1 + 2 + 2 + 2 + 2 axis units of 0.1 a pixel
};
class DragShowroom : public DragCameras, public ::testing::WithParamInterface<DragTurn> {};

TEST_P(DragShowroom, TurnsByTheDragNotByThePointersPlace) {
    build(R"({"objects": [{"name": "Car"},
        {"name": "Cam", "position": [0, 0, -12], "components": [{"type": "camra_routation", "player": "@Car"}]}]})");
    Transform& cam = findByPath("Cam")->transform();
    // Bearing about the car at the origin, in degrees. The camera starts at (0, 0, -12), right on
    // the seam between 180 and -180, so a small turn can jump from 180 to -171. The remainder
    // below turns that difference of -351 back into 9.
    auto bearing = [&] { return std::atan2(cam.position().x, cam.position().z) * 180 / 3.14159265f; };
    const float before = bearing();
    // Set once, since the input hook writes only the held flag and the movement. The pointer's
    // place and its drag can therefore be chosen independently.
    Input::state().pointer = GetParam().pointer;
    drag = {GetParam().dx, 0};
    frames(5);
    // Its own drift along its right axis (1 m/s) adds a third of a degree at 12 m.
    float turned = std::remainder(bearing() - before, 360.0f);
    EXPECT_NEAR(turned, GetParam().turned, 0.6f);
    EXPECT_NEAR(cam.position().y, 0, 1e-3) << "a level drag keeps it level";
}
// The first two cases make the same drag from different places and must turn alike: 10 pixels at
// 0.1 are 1 unit, times 9 is 9 degrees. The third reverses the drag, and the last has none, so
// only the camera's own drift is left.
INSTANTIATE_TEST_SUITE_P(Drags, DragShowroom,
                         ::testing::Values(DragTurn{{640, 360}, 10, 9}, DragTurn{{1200, 700}, 10, 9},
                                           DragTurn{{100, 50}, -10, -9}, DragTurn{{640, 360}, 0, 0}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });
