// The bandit ambush and the police pursuit cut-scenes, as their animators, cameras and sounds see them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fixture.h"
#include "core/QuonFade.h"
#include "gameplay/TyreRotate1.h"
#include "gameplay/UI_Controller.h"
#include "platform/audio/audio.h"
#include "platform/loop/time.h"
#include "platform/render/visuals.h"
#include "platform/scene/registry.h"
#include "traffic/Move_forward.h"
#include "traffic/MyPoliceAnimations.h"
#include "traffic/Scenecontroller.h"

using namespace zv;

namespace {
// Stands in for the mission box until it is in the game: it only counts the handler's calls.
class MissionBoxProbe : public Component {
  public:
    int calls = 0;
    void CallDialogueBox() { ++calls; }
};
}  // namespace

// Registered so that the pursuit scene's JSON can create the probe by its type name.
ZV_COMPONENT(MissionBoxProbe) {
    ZV_HANDLERS(CallDialogueBox);
}

// Builds the ambush from bare named objects and one director whose fields refer to them by
// "@Name". Each step switches something on one of these objects, so the test can read the sequence
// off the scene without calling into the director.
class BanditScene : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string anims;
        // Bandit, Bandit2 and Fade start with their animators on and the other four with theirs
        // off, so a switched animator shows up as a change. Each entry ends in a comma, so this
        // list has to stand before the fixed entries to keep the JSON valid.
        for (const char* n : {"Bandit", "Bandit2", "Don1", "Don2", "PlayerCar", "NextCar", "Fade"})
            anims += std::string(R"({"name": ")") + n +
                     R"(", "components": [{"type": "Animator", "enabled": )" +
                     (std::string(n) == "Bandit" || std::string(n) == "Bandit2" || std::string(n) == "Fade"
                          ? "true"
                          : "false") +
                     "}]},";
        build(R"({"objects": [)" + anims + R"(
            {"name": "Tyre1", "components": [{"type": "AudioSource", "playOnAwake": false}]},
            {"name": "Tyre2", "components": [{"type": "AudioSource", "playOnAwake": false}]},
            {"name": "Boom", "components": [{"type": "AudioSource", "playOnAwake": false}]},
            {"name": "Walkie", "components": [{"type": "AudioSource", "clip": "horn"}]},
            {"name": "Explosions", "active": false}, {"name": "M1", "active": false}, {"name": "BasicBandit"},
            {"name": "Camera1"}, {"name": "Camera2", "active": false}, {"name": "Camera3", "active": false},
            {"name": "Camera4", "active": false},
            {"name": "Director", "components": [{"type": "Scenecontroller",
                "bandit_animator": "@Bandit", "bandit_animator2": "@Bandit2", "don1": "@Don1", "don2": "@Don2",
                "playerCar1": "@PlayerCar", "Next_car_animator": "@NextCar", "Fade_animator": "@Fade",
                "ad_don1_tyre": "@Tyre1", "ad_don2_tyre": "@Tyre2", "ad": "@Boom", "ad_walkie": "@Walkie",
                "adc_tyre": "screech", "adc_explosion": "explosion", "playerCar1Explosions": "@Explosions",
                "M1": "@M1", "Basic_bandit": "@BasicBandit", "camera1": "@Camera1", "camera2": "@Camera2",
                "camera3": "@Camera3", "camera4": "@Camera4"}]}]})");
    }
    Animator* anim(const char* n) { return find(n)->getComponent<Animator>(); }
    bool on(const char* path) { return findByPath(path)->activeSelf(); }
};

// Notes the frame on which each state first appears, then compares those frames with the schedule.
// The last step is due on frame 1141 of the 1200 run, so a longer sequence needs a longer loop.
TEST_F(BanditScene, TheAmbushRunsItsStepsOnTimeAndShowsTheMissionNineteenSecondsIn) {
    // -1 stands for not seen yet; a step that never happens keeps it and fails its comparison
    // below.
    struct Seen {
        int camera4 = -1, dons = -1, explosion = -1, camera2 = -1, bandit2Off = -1, camera3 = -1,
            nextCar = -1, mission = -1;
    } seen;
    std::vector<int> outRises, inRises, outFalls;
    bool out = false, in = false;
    for (int f = 1; f <= 20 * 60; ++f) {
        frames(1);
        // Keeps the first frame only, so a state that lasts or returns does not overwrite it. The
        // frame number is captured by value, which is why the lambda is made anew on each pass.
        auto mark = [f](int& at, bool now) {
            if (at < 0 && now) at = f;
        };
        mark(seen.camera4, on("Camera4") && !on("Camera1"));
        mark(seen.dons, anim("Don1")->enabled() && anim("Don2")->enabled());
        mark(seen.explosion, on("Explosions"));
        mark(seen.camera2, on("Camera2") && !on("Camera4"));
        mark(seen.bandit2Off, !anim("Bandit2")->enabled());
        mark(seen.camera3, on("Camera3") && !on("Camera2") && !on("BasicBandit"));
        mark(seen.nextCar, anim("NextCar")->enabled());
        mark(seen.mission, on("M1"));
        // out and in hold the previous frame's flags, so a pulse lasting several frames adds one
        // rise and one fall, not an entry for each frame.
        bool o = anim("Fade")->getBool("out"), i = anim("Fade")->getBool("in");
        if (o && !out) outRises.push_back(f);
        if (!o && out) outFalls.push_back(f);
        if (i && !in) inRises.push_back(f);
        out = o;
        in = i;
    }
    // A wait of t resumes on the first frame t after the frame that started it; frame 1 is at time 0.
    EXPECT_EQ(seen.camera4, 6 * 60 + 1);
    EXPECT_EQ(seen.dons, 8 * 60 + 1);
    EXPECT_EQ(find("Tyre1")->getComponent<AudioSource>()->oneShotsPlayed(), 1);
    EXPECT_EQ(find("Tyre2")->getComponent<AudioSource>()->oneShotsPlayed(), 1);
    // 9.3 s gives 558 + 1 = frame 559. Fractional waits have no exact binary value and may resume
    // a frame early or late, so this and the later steps allow one frame either way.
    EXPECT_NEAR(seen.explosion, 9.3 * 60 + 1, 1);
    EXPECT_TRUE(anim("PlayerCar")->enabled());
    EXPECT_FALSE(anim("Bandit")->enabled()) << "held off once stop is set";
    EXPECT_FALSE(find("Walkie")->getComponent<AudioSource>()->enabled());
    EXPECT_EQ(find("Boom")->getComponent<AudioSource>()->oneShotsPlayed(), 1);
    EXPECT_NEAR(seen.camera2, 10.8 * 60 + 1, 1);
    EXPECT_NEAR(seen.bandit2Off, 13.3 * 60 + 1, 1);
    EXPECT_NEAR(seen.camera3, 14.5 * 60 + 1, 1);
    EXPECT_NEAR(seen.nextCar, 16.5 * 60 + 1, 1);
    EXPECT_FLOAT_EQ(anim("NextCar")->speed, 3);
    EXPECT_NEAR(seen.mission, 19 * 60 + 1, 1) << "M1 19 s after the start";
    // The sizes are asserted, not just expected, because the loop below indexes both out lists up
    // to 2. Three falls also show that no pulse was still up when the run ended.
    ASSERT_EQ(outRises.size(), 3u) << "fades out at steps 5, 7 and 9";
    ASSERT_EQ(inRises.size(), 1u);
    ASSERT_EQ(outFalls.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(outFalls[k] - outRises[k], 12, 1) << "each pulse clears its flag 0.2 s later";
}

// The movers, the tyres, the booster and the boost sound start off, so finding them on later
// proves the director's work. PoliceCar, which vanishes, is separate from Police, which carries
// the mover, so the test can go on reading the mover after the car is gone.
class PoliceScene : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        build(R"({"objects": [
            {"name": "Fader", "components": [{"type": "Animator"}, {"type": "QuonFade", "anim": "@Fader"}]},
            {"name": "Police", "components": [{"type": "Move_forward", "enabled": false}]},
            {"name": "Don", "components": [{"type": "Move_forward", "enabled": false}]},
            {"name": "Tyres", "components": [{"type": "TyreRotate1", "enabled": false}]},
            {"name": "Booster", "active": false},
            {"name": "Boost", "components": [{"type": "AudioSource", "clip": "engine", "enabled": false}]},
            {"name": "Mission", "components": [{"type": "MissionBoxProbe"}]},
            {"name": "Look"},
            {"name": "PoliceCar"},
            {"name": "Director", "components": [{"type": "MyPoliceAnimations", "police": "@PoliceCar", "Don": "@Don",
                "af": "@Fader", "lm": "@Look", "t1": "@Tyres", "t2": "@Tyres", "t3": "@Tyres", "booster": "@Booster",
                "move_police": "@Police", "move_don": "@Don", "mp2": "@Mission", "ad_carBoost": "@Boost"}]}]})");
        director = find("Director")->getComponent<MyPoliceAnimations>();
    }
    MyPoliceAnimations* director = nullptr;
};

// Calls disable_anim() by hand from a paused game, then watches 120 frames. The fade flag rises at
// frame 12, drops 0.5 s later at 42, and the cars are let go another 0.4 s later at 66, which is
// 1.1 s in all.
TEST_F(PoliceScene, ClosingUnpausesFadesAndSetsThePursuitOffASecondAndABitLater) {
    // The pause flag and the time scale are global state, so the test sets both itself. They are
    // checked straight after the call, before another frame runs, so unpausing cannot be left to a
    // later step.
    UI_Controller::GamePaused = true;
    Time::setTimeScale(0);
    frames(1);
    director->disable_anim();
    EXPECT_FALSE(UI_Controller::GamePaused);
    EXPECT_EQ(Time::timeScale(), 1);
    auto* fade = find("Fader")->getComponent<Animator>();
    auto* police = find("Police")->getComponent<Move_forward>();
    int fadedIn = -1, gone = -1, fadedOut = -1, driving = -1;
    for (int f = 1; f <= 120; ++f) {
        frames(1);
        if (fadedIn < 0 && fade->getBool("FadeOut")) fadedIn = f;
        if (gone < 0 && !find("PoliceCar")) gone = f;
        // fadedIn marks the FadeOut flag going up. The flag is also down before that, so without
        // the fadedIn guard this would record frame 1.
        if (fadedIn > 0 && fadedOut < 0 && !fade->getBool("FadeOut")) fadedOut = f;
        if (driving < 0 && police->enabled()) driving = f;
    }
    // 0.2 s is 12 frames. The call came between frames, so there is no extra 1 as in the ambush
    // test, whose waits start on frame 1.
    EXPECT_EQ(fadedIn, 12) << "after two waits of 0.1 s";
    EXPECT_EQ(gone, fadedIn);
    EXPECT_FLOAT_EQ(fade->speed, 0.4f);
    EXPECT_EQ(fadedOut, fadedIn + 30);
    EXPECT_EQ(driving, fadedOut + 24);
    EXPECT_TRUE(find("Don")->getComponent<Move_forward>()->enabled());
    EXPECT_TRUE(find("Tyres")->getComponent<TyreRotate1>()->enabled());
    EXPECT_TRUE(find("Boost")->getComponent<AudioSource>()->enabled());
    EXPECT_TRUE(findByPath("Booster")->activeSelf());
    EXPECT_EQ(find("Mission")->getComponent<MissionBoxProbe>()->calls, 1)
        << "the mission-box sequence starts";
}
