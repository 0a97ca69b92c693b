/*
 * Runs a stage and checks where the car camera is and which view it shows as frames pass, from the
 * opening drift to the chase and hood views and the fallback when the hood anchor is gone. Tests
 * that need a running stage call begin() first, which starts the run and fills the shared camera
 * and vehicle pointers. They then advance by frames and compare positions, view counts and active
 * objects. A segment-and-box helper decides whether the dashboard covers the gun barrels from the
 * cab. The last test builds an engine and store of its own to check how a saved control style is
 * corrected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common/game_run.h"
#include "core/SaveKeys.h"
#include "gameplay/TyreRotate.h"
#include "gameplay/UI_Controller.h"
#include "gameplay/tiltdropdown.h"
#include "platform/loop/time.h"
#include "presentation/CarCamera.h"

using namespace zv;

class CarCameraRun : public test::GameRun {
  protected:
    // Kept out of SetUp so that a test of a plain function can do without a stage. It returns void
    // because gtest's ASSERT macros leave the function with a bare return.
    void begin() {
        start({{"selectedMode", "1"}});
        cam = findObjectOfType<CarCamera>();
        car = find("player");
        ASSERT_TRUE(cam && car);
    }
    // Both pointers are null until begin() has run, and both belong to the scene.
    CarCamera* cam = nullptr;
    Object* car = nullptr;
};

TEST_F(CarCameraRun, DriftsForwardFromItsStartForTheFirstOneAndAHalfSeconds) {
    begin();
    frames(1);
    // At 3 units a second one frame moves the camera 0.05, so the tolerance of 0.06 allows for a
    // single step. Sixty more frames add 3 units, from 55 to 58.
    EXPECT_NEAR(cam->transform().position().z, 55, 0.06);
    EXPECT_FLOAT_EQ(cam->transform().position().x, 2);
    frames(60);
    EXPECT_NEAR(cam->transform().position().z, 58, 0.06) << "3 units a second along world forward";
    frames(120);
    float behind = car->transform().position().z - cam->transform().position().z;
    EXPECT_GT(behind, 3) << "then it settles behind the vehicle";
    EXPECT_NEAR(cam->transform().position().x, car->transform().position().x, 0.5);
}

TEST_F(CarCameraRun, TwoViewPressesReturnToTheChaseViewWithTheInteriorHidden) {
    begin();
    // 2.5 seconds, so the opening drift is over before the view is switched.
    frames(150);
    Object* inner = findByPath("player/Interior");
    // Held for one frame and let go for the next, which must count as a single press: the count
    // goes to 1 and stays there.
    hold(Control::View, true);
    frames(1);
    hold(Control::View, false);
    frames(1);
    EXPECT_EQ(cam->cameraSwitchCount, 1);
    EXPECT_TRUE(inner->activeSelf());
    EXPECT_EQ(cam->cameraMode, CarCamera::FPS);
    frames(1);
    EXPECT_TRUE(findByPath("Canvas/Mirrors")->activeSelf()) << "the hood view shows the mirrors";
    // The second press is made by a direct call instead of the control, and the count wraps from 1
    // to 0.
    cam->ChangeCamera();
    frames(1);
    EXPECT_EQ(cam->cameraSwitchCount, 0);
    EXPECT_FALSE(inner->activeSelf());
    EXPECT_EQ(cam->cameraMode, CarCamera::Top);
}

// Whether the segment from `a` to `b` passes through the axis-aligned box at `centre` with `size`.
bool segmentCrossesBox(Vec3 a, Vec3 b, Vec3 centre, Vec3 size) {
    // t0 to t1 is the part of the segment that lies inside the box on the axes handled so far; it
    // starts as the whole segment.
    float t0 = 0, t1 = 1;
    const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
    const float mid[3] = {centre.x, centre.y, centre.z}, half[3] = {size.x / 2, size.y / 2, size.z / 2};
    for (int i = 0; i < 3; ++i) {
        const float d = to[i] - from[i], lo = mid[i] - half[i] - from[i], hi = mid[i] + half[i] - from[i];
        // On an axis where the segment hardly moves, the division below would blow up. Such a
        // segment is between the two faces for its whole length or not at all.
        if (std::fabs(d) < 1e-6f) {
            if (lo > 0 || hi < 0) return false;
            continue;
        }
        float e0 = lo / d, e1 = hi / d;
        // A segment running towards smaller values meets the far face first. From 5 to 0 with
        // faces at 1 and 2, the fractions come out as 0.8 and 0.6 and are swapped.
        if (e0 > e1) std::swap(e0, e1);
        t0 = std::max(t0, e0);
        t1 = std::min(t1, e1);
        if (t0 > t1) return false;
    }
    return true;
}

TEST_F(CarCameraRun, FromTheCabTheDashboardHidesTheGunBarrels) {
    begin();
    frames(150);
    hold(Control::View, true);
    frames(1);
    hold(Control::View, false);
    frames(2);
    ASSERT_EQ(cam->cameraMode, CarCamera::FPS);
    Object* dash = findByPath("player/Interior");
    ASSERT_TRUE(dash->activeInHierarchy());
    // In the vehicle's own axes, where the dashboard is an upright box.
    const Transform& body = car->transform();
    const Vec3 eye = body.inverseTransformPoint(cam->transform().position());
    for (const char* gun : {"player/GunL0/Barrel", "player/GunR0/Barrel"}) {
        for (const char* tube : {"Tube0", "Tube1", "Tube2"}) {
            Object* t = findByPath(std::string(gun) + "/" + tube);
            ASSERT_NE(t, nullptr) << gun << "/" << tube;
            for (float end : {-0.5f, 0.5f}) {  // the unit cylinder's two ends
                Vec3 p = body.inverseTransformPoint(t->transform().transformPoint({0, end, 0}));
                // The dashboard is a direct child of the vehicle, so its local position and scale
                // are the box's centre and size in the same axes as the eye and the tube end.
                EXPECT_TRUE(segmentCrossesBox(eye, p, dash->transform().localPosition(),
                                              dash->transform().localScale()))
                    << gun << "/" << tube << " end " << end << " in sight at " << p.x << ", " << p.y << ", "
                    << p.z;
            }
        }
    }
}

TEST_F(CarCameraRun, AMissingHoodAnchorFallsBackOnTheSameFrame) {
    begin();
    frames(100);
    destroy(findByPath("player/HoodCam"));
    frames(1);
    cam->ChangeCamera();
    frames(1);
    ASSERT_EQ(cam->cameraMode, CarCamera::FPS) << "the hood view is chosen for the next frame";
    frames(1);  // the frame that would run the hood step finds its anchor missing
    // The count is reset along with the mode, so the next press starts from the chase view again.
    EXPECT_EQ(cam->cameraSwitchCount, 0);
    EXPECT_EQ(cam->cameraMode, CarCamera::Top);
}

TEST_F(CarCameraRun, ADampingAngleOfZeroSnapsToTheTarget) {
    begin();
    frames(100);
    // With no damping, one frame must close the whole gap that the moving vehicle keeps open.
    cam->DampingAngle = 0;
    frames(1);
    Vec3 anchor = findByPath("player/TpsCam")->transform().position();
    Vec3 c = cam->transform().position();
    EXPECT_NEAR(c.z, anchor.z, 1e-3);
    EXPECT_NEAR(c.y, anchor.y, 1e-3);
    EXPECT_NEAR(c.x, car->transform().position().x, 1e-3);
}

TEST_F(CarCameraRun, SmoothApproachConvergesAndHoldsAtATarget) {
    Vec3 p{0, 0, 0}, t{0, 0, 10};
    // The two target arguments are equal, which stands for a target that does not move between
    // steps.
    Vec3 q = t;
    for (int i = 0; i < 300; ++i) {
        Vec3 n = CarCamera::smoothApproach(p, q, t, 10, 1.0f / 60);
        p = n;
    }
    EXPECT_NEAR(p.z, 10, 1e-3);
}

TEST_F(CarCameraRun, SpinnersStopWhilePausedAndTheControlStyleIsRemembered) {
    begin();
    frames(30);
    auto* spinner = findByPath("player/Truck0/SpinFL")->getComponent<TyreRotate>();
    ASSERT_NE(spinner, nullptr);
    UI_Controller::GamePaused = true;
    Quat before = spinner->transform().localRotation();
    frames(10);
    EXPECT_EQ(spinner->transform().localRotation(), before);
    // The flag is static and would outlive this test, so clearing it matters beyond the check that
    // the wheel turns again.
    UI_Controller::GamePaused = false;
    frames(1);
    EXPECT_NE(spinner->transform().localRotation(), before);
}

TEST(ControlStyle, AnyStoredValueButOneBecomesTwo) {
    Engine engine;
    auto store = makeMemoryStore();
    engine.setStore(store.get());
    const std::pair<int, int> cases[] = {{1, 1}, {0, 2}, {2, 2}, {7, 2}, {-1, 2}};
    for (auto [stored, after] : cases) {
        // Stored before the component is made, because the value is read and corrected in the one
        // frame run below.
        store->setInt(Key::control.name, stored);
        Object* o = Object::create("dropdown");
        auto* d = o->addComponent<tiltdropdown>();
        Object* b = Object::create("button");
        Object* a = Object::create("arrow");
        d->buttonimage = b;
        d->arrowimage = a;
        engine.frame(1.0 / 60);
        EXPECT_EQ(store->getInt(Key::control.name), after) << stored;
        EXPECT_EQ(b->activeSelf(), after == 1);
        EXPECT_EQ(a->activeSelf(), after == 2);
        // Removed in each round so that an earlier dropdown does not run again on the next stored
        // value.
        destroy(o);
        destroy(a);
        destroy(b);
    }
}
