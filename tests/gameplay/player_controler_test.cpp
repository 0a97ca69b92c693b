/*
 * Two driving components are tested on small objects built from JSON, without the stage. Each
 * fixture builds a camera and a vehicle whose references point at its own children, then runs one
 * frame so the components have started before a test looks at them. Tests set the pedal flags or
 * the speed directly, step a number of frames and read back speed, gear, view, sound and lights.
 * That first frame belongs to the timing: it counts towards the launch timer, and in the second
 * variant it already costs some speed.
 */
#include <gtest/gtest.h>

#include "common/fixture.h"
#include "gameplay/UI_Controller.h"
#include "gameplay/playerControler.h"
#include "gameplay/playerControler2.h"
#include "platform/audio/audio.h"
#include "platform/render/visuals.h"
#include "platform/ui/widgets.h"

using namespace zv;

class PlayerControler : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto roots = build(R"({"objects": [
            {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 50}]},
            {"name": "car", "position": [0, 0.614, 0],
             "components": [{"type": "Animator"},
                            {"type": "playerControler", "speed": 20, "playerBody": {"ref": "car"},
                             "innerPlayer": [{"ref": "car/Body"}], "body_anim": [{"ref": "car"}],
                             "engineSound": {"ref": "car/Engine"}, "Back_lights": [{"ref": "car/Back"}],
                             "booster": [{"ref": "car/Boost"}], "skidmarks_new": [{"ref": "car/S0"}, {"ref": "car/S1"}, {"ref": "car/S2"}, {"ref": "car/S3"}],
                             "max_left": -3, "max_right": 3, "tilControlValue": 50}],
             "children": [{"name": "Body", "active": false}, {"name": "Engine", "components": [{"type": "AudioSource", "clip": "engine", "pitch": 1}]},
                          {"name": "Back", "active": false}, {"name": "Boost", "active": false},
                          {"name": "S0", "active": false}, {"name": "S1", "active": false}, {"name": "S2", "active": false}, {"name": "S3", "active": false}]}]})");
        // The roots come back in the order of the list: the camera is 0 and the vehicle 1. A new
        // object placed before the vehicle would shift this index.
        car = roots[1];
        pc = car->getComponent<playerControler>();
        anim = car->getComponent<Animator>();
        frames(1);
    }
    Object* car = nullptr;
    playerControler* pc = nullptr;
    Animator* anim = nullptr;
};

TEST_F(PlayerControler, SelectedVehicleIsShownAtCreation) {
    // The body is built inactive, so seeing it active shows that the component switched it on.
    EXPECT_TRUE(findByPath("car/Body")->activeSelf());
}

TEST_F(PlayerControler, HoldingTheAcceleratorFromTwentyShiftsIntoSecondAtTwentyFive) {
    pc->accaratorDn = true;
    int n = 0;
    while (pc->speed < 25 && n < 100) {
        frames(1);
        ++n;
    }
    // The accelerator adds 0.1 a frame, so the way from about 20 to 25 takes about 50 frames; the
    // tolerance of 1 absorbs the frame run in SetUp and float rounding.
    EXPECT_NEAR(n, 50, 1);
    EXPECT_EQ(pc->gear, 2);
    EXPECT_TRUE(pc->flag) << "the gear-shift effect runs";
    EXPECT_TRUE(anim->getBool("disco"));
    EXPECT_TRUE(anim->getBool("race"));
    EXPECT_FLOAT_EQ(car->transform().find("Engine")->object().getComponent<AudioSource>()->pitch, 0.5f);
    EXPECT_TRUE(findByPath("car/S0")->activeSelf());
    EXPECT_FALSE(findByPath("car/S3")->activeSelf());
    EXPECT_FALSE(findByPath("car/Back")->activeSelf()) << "brake lights are off while accelerating";
    EXPECT_TRUE(findByPath("car/Boost")->activeSelf());
    // 0.2 s is 12 frames; the thirteenth makes sure the effect has ended.
    frames(13);  // 0.2 s later the effect is over
    EXPECT_FALSE(pc->flag);
    EXPECT_FALSE(anim->getBool("disco"));
}

TEST_F(PlayerControler, CoastingStopsAtMostOneStepBelowMinspeed) {
    pc->speed = 10.35f;
    frames(10);
    // The speed loses 0.4 in total and then holds: the step that crosses Minspeed is taken whole
    // and is the last one, so the speed may rest slightly below the limit.
    EXPECT_NEAR(pc->speed, 9.95f, 1e-4);
    EXPECT_TRUE(findByPath("car/Back")->activeSelf()) << "brake lights are on while coasting";
    EXPECT_EQ(pc->gear, 1);
}

TEST_F(PlayerControler, AtMaxspeedTheAcceleratorChangesNothingButTheEngine) {
    pc->speed = pc->Maxspeed;
    pc->accaratorDn = true;
    Camera* cam = Camera::main();
    // The view is read before stepping, so any widening by the accelerator at top speed would show
    // as a difference.
    float fov = cam->fieldOfView;
    frames(5);
    EXPECT_FLOAT_EQ(pc->speed, pc->Maxspeed);
    EXPECT_FLOAT_EQ(cam->fieldOfView, fov);
    EXPECT_EQ(pc->gear, 4) << "the engine step still runs";
}

TEST_F(PlayerControler, AcceleratorThenBrakeKeepsAccelerating) {
    pc->accaratorDn = true;
    pc->breakDn = true;
    float before = pc->speed;
    frames(10);
    // Ten frames at 0.1 each give +1, the same gain as without the brake: the accelerator wins
    // when both flags are set.
    EXPECT_NEAR(pc->speed, before + 1, 1e-3);
}

TEST_F(PlayerControler, PauseFreezesEverythingButPcSpeed) {
    // Tilting first leaves the filtered value still on its way when the pause comes. At rest it
    // would stay the same even if the pause did nothing.
    tilt(0.6f);
    frames(5);
    UI_Controller::GamePaused = true;
    Vec3 pos = car->transform().position();
    float acc = pc->acc_value;
    int gear = pc->gear;
    // 33 is past the 25 at which second gear starts, so an unchanged gear shows that the engine
    // step is held. It also gives pc_speed a new value to publish.
    pc->speed = 33;
    frames(10);
    EXPECT_EQ(car->transform().position(), pos);
    EXPECT_FLOAT_EQ(pc->acc_value, acc);
    EXPECT_EQ(pc->gear, gear);
    EXPECT_FLOAT_EQ(playerControler::pc_speed, 33) << "pc_speed keeps publishing";
    // The flag is static and would stay set for whatever runs after this test.
    UI_Controller::GamePaused = false;
}

TEST_F(PlayerControler, TiltMovesSidewaysOnlyWhenNotZeroAndTheLimitHolds) {
    float x0 = car->transform().position().x;
    frames(10);
    EXPECT_FLOAT_EQ(car->transform().position().x, x0) << "no tilt, no sideways motion";
    tilt(1);
    // Five seconds of full tilt, long enough to reach the limit of 3 given in SetUp and press
    // against it.
    frames(300);
    EXPECT_FLOAT_EQ(car->transform().position().x, 3) << "held at max_right";
    EXPECT_FLOAT_EQ(car->transform().position().y, 0.614f);
    EXPECT_GT(pc->acc_value, 0.99f) << "the filter converges on the tilt";
}

TEST_F(PlayerControler, LaunchTimerSetsSpeedTwentyThreeSecondsIn) {
    pc->speed = 40;
    // With no minimum speed and no coasting loss the speed stays at 40, so the launch timer alone
    // can change it.
    pc->Minspeed = 0;
    pc->deceleration2 = 0;
    frames(178);  // frame 179 of the run
    EXPECT_FLOAT_EQ(pc->speed, 40);
    // SetUp's frame + 178 + 2 = 181, just past the 180 frames that make 3 s.
    frames(2);
    EXPECT_FLOAT_EQ(pc->speed, 20);
}

TEST_F(PlayerControler, HornShowsLightsAndLoopsItsSource) {
    build(R"({"objects": [{"name": "Horn", "components": [{"type": "AudioSource", "clip": "horn",
                                                           "playOnAwake": false}]},
                          {"name": "Lamp", "active": false}, {"name": "Police", "active": false}]})");
    auto* horn = findByPath("Horn")->getComponent<AudioSource>();
    Object* lamp = findByPath("Lamp");
    Object* police = findByPath("Police");
    pc->ad = horn;
    pc->HeadLight = {lamp};
    pc->police_lights = {police};
    // The second round shows that releasing the horn leaves it ready to sound again, with the
    // lights following both times.
    for (int press = 0; press < 2; ++press) {
        pc->btn_horn_pressed();
        EXPECT_TRUE(playerControler::headlightsON);
        EXPECT_TRUE(horn->isPlaying()) << press;
        EXPECT_TRUE(horn->loop) << "the horn sounds as long as it is held";
        EXPECT_TRUE(lamp->activeSelf());
        EXPECT_TRUE(police->activeSelf());
        frames(30);
        EXPECT_TRUE(horn->isPlaying()) << "still sounding while held";
        pc->btn_horn_released();
        EXPECT_FALSE(playerControler::headlightsON);
        EXPECT_FALSE(horn->isPlaying());
        EXPECT_FALSE(lamp->activeSelf());
        EXPECT_FALSE(police->activeSelf());
    }
}

class PlayerControler2 : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto roots = build(R"({"objects": [
            {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 53.9}]},
            {"name": "Label", "components": [{"type": "Text"}]},
            {"name": "car", "position": [0, 0.614, 0],
             "components": [{"type": "playerControler2", "speed": 40, "playerBody": {"ref": "car"},
                             "engineSound": {"ref": "car/Engine"}, "speed_update": {"ref": "Label"}}],
             "children": [{"name": "Engine", "components": [{"type": "AudioSource", "clip": "engine", "pitch": 1}]}]}]})");
        // The label stands between the camera and the vehicle in this list, so the vehicle is root
        // 2.
        pc = roots[2]->getComponent<playerControler2>();
        frames(1);
    }
    playerControler2* pc = nullptr;
};

TEST_F(PlayerControler2, HoldingTheBrakeKeepsTheSpeedAndTheTextShowsTwiceIt) {
    // Already 39.9: the frame in SetUp coasted once from 40. Twice that is the 79.8 the label
    // shows.
    float s = pc->speed;
    pc->breakDn = true;
    frames(10);
    EXPECT_FLOAT_EQ(pc->speed, s) << "this variant only slows while coasting";
    EXPECT_EQ(findByPath("Label")->getComponent<Text>()->text, "speed : 79.8")
        << "39.9 after the first coasting frame";
    pc->breakDn = false;
    frames(10);
    // With the brake released, ten coasting frames at 0.1 each take off 1.
    EXPECT_NEAR(pc->speed, s - 1, 1e-3);
}

TEST_F(PlayerControler2, AcceleratingWidensTheViewOnlyUpToFiftyFour) {
    pc->accaratorDn = true;
    frames(20);
    // 53.9 is below 54, so a step of 0.3 is still taken and gives 54.2. From there the view is
    // past the limit and the remaining frames leave it alone.
    EXPECT_NEAR(Camera::main()->fieldOfView, 54.2f, 1e-3) << "one step past 53.9, then no more";
    EXPECT_FLOAT_EQ(findByPath("car/Engine")->getComponent<AudioSource>()->volume, 0.5f);
}
