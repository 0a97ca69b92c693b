/*
 * Wrecks, revives, near misses, coins and hearts are played through in the real stage, with
 * simulated ads and hazards placed by hand. The fixture starts a run, clears away the scene's own
 * traffic and coins, and lets 200 frames pass so that the launch timer cannot change the speed in
 * the middle of a case. A wreck then starts a chain of timed steps: a respawn in mode 2, otherwise
 * a revive offer 2 s later that is watched, declined or left to time out. Many cases step to one
 * frame before a deadline and then one more, which pins the exact frame.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/game_run.h"
#include "core/SaveKeys.h"
#include "gameplay/PlayerChecks.h"
#include "gameplay/UI_Controller.h"
#include "gameplay/playerControler.h"
#include "menus/taps.h"
#include "platform/audio/audio.h"
#include "platform/input/player_settings.h"
#include "platform/loop/time.h"
#include "platform/ui/widgets.h"
#include "presentation/CarCamera.h"

using namespace zv;

class PlayerStatus : public test::GameRun {
  protected:
    void begin(int mode, const std::string& ads = "fill") {
        // The stored volume of 0.8 differs from the 1 that a respawn sets, so the two cannot be
        // mistaken for each other.
        start({{"selectedMode", std::to_string(mode)}, {"selectedLevel", "1"}, {"CurVolALL", "0.8"}}, ads);
        car = find("player");
        checks = car->getComponent<PlayerChecks>();
        pc = car->getComponent<playerControler>();
        cam = findObjectOfType<CarCamera>();
        // The scene's own traffic, road (with its coins) and coins stay out of the way of these cases.
        for (const char* pool : {"Traffic", "Road"})
            findByPath(pool)->setActive(false);
        std::vector<Object*> placed;
        for (const char* tag : {"enemy", "coin"}) {
            findAllWithTag(tag, placed);
            for (Object* o : placed)
                destroy(o);
        }
        frames(200);  // past the launch timer and the camera's opening drift
    }
    // A hazard straight ahead in the vehicle's lane; returns frames until the wreck (or -1).
    int crashAhead(float dx = 0) {
        pc->speed = std::max(pc->speed, 40.0f);  // contacts at 25 or less are ignored
        Vec3 p = car->transform().position();
        // Holds the child named Hazard and not the spawned root, since that child is the part a
        // wreck removes; the Ref then turns null.
        Ref<Object> mine = &spawn("hazard", {p.x + dx, 0, p.z + 12})->transform().find("Hazard")->object();
        for (int i = 0; i < 120; ++i) {
            frames(1);
            if (!mine) return i + 1;  // the "mine" part is destroyed by the wreck
        }
        return -1;
    }
    bool active(const char* path) { return findByPath(path)->activeInHierarchy(); }
    void click(const char* path) {
        Button* b = findByPath(path)->getComponent<Button>();
        ASSERT_TRUE(b && b->clickable()) << path;
        b->press();
    }

    Object* car = nullptr;
    PlayerChecks* checks = nullptr;
    playerControler* pc = nullptr;
    CarCamera* cam = nullptr;
};

TEST_F(PlayerStatus, FreeRideSurvivesRepeatedWrecksWithARespawnOnTheCentreLine) {
    begin(2);
    EXPECT_EQ(checks->health, 10000);
    hold(Control::Accelerate, true);
    for (int wreck = 0; wreck < 3; ++wreck) {
        frames(60);
        // Puts the vehicle off centre so that the later check for x = 0 proves the respawn moved
        // it. The offset of -1.2 places the hazard at x = 0, still close enough sideways for
        // contact.
        car->transform().setPosition({1.2f, 0.614f, car->transform().position().z});
        ASSERT_GT(crashAhead(-1.2f), 0) << "wreck " << wreck;
        EXPECT_FALSE(pc->enabled());
        EXPECT_EQ(pc->speed, 0);
        EXPECT_TRUE(active("Canvas/BrokenMirror"));
        // 89 frames and one more make 90, which is 1.5 s at 60 frames a second.
        frames(89);
        EXPECT_FALSE(pc->enabled()) << "the respawn takes 1.5 s";
        frames(1);
        EXPECT_TRUE(pc->enabled());
        EXPECT_FLOAT_EQ(car->transform().position().x, 0);
        EXPECT_FLOAT_EQ(car->transform().position().y, 0.614f);
        EXPECT_FLOAT_EQ(pc->speed, 20);
        EXPECT_FLOAT_EQ(AudioListener::volume(), 1) << "whatever CurVolALL holds";
        EXPECT_FALSE(active("Canvas/BrokenMirror"));
    }
    // Each of the three wrecks costs one life: 10000 - 3 = 9997. The failed panel stays away
    // because lives remain.
    EXPECT_EQ(checks->health, 9997);
    EXPECT_FALSE(active("Canvas/LevelFailed"));
}

TEST_F(PlayerStatus, DecliningTheOfferFailsTheRunWithTheGameStillRunning) {
    begin(0);
    ASSERT_GT(crashAhead(), 0);
    frames(119);
    EXPECT_FALSE(active("Canvas/WatchVideoToRevive"));
    frames(1);
    EXPECT_TRUE(active("Canvas/WatchVideoToRevive")) << "offered 2 s after the wreck";
    EXPECT_EQ(AudioListener::volume(), 0);
    click("Canvas/WatchVideoToRevive/No");
    EXPECT_TRUE(active("Canvas/LevelFailed"));
    EXPECT_FALSE(active("Canvas/WatchVideoToRevive"));
    EXPECT_EQ(Time::timeScale(), 1);
}

// A career run opens its mission box 5.7 s in, whatever else is on screen: a wreck in the first
// seconds puts the revive offer up at the same time, and the offer's answer must stay in reach.
TEST_F(PlayerStatus, TheReviveOfferStaysOnTopOfTheMissionBoxThatOpensWithIt) {
    begin(0);
    ASSERT_GT(crashAhead(), 0);
    frames(120);
    ASSERT_TRUE(active("Canvas/WatchVideoToRevive"));
    // The limit of 240 frames is ample: 200 frames in begin() and 120 after the wreck already make
    // 320, and 5.7 s is frame 342.
    for (int i = 0; i < 240 && !active("Canvas/Mission/MissionBox"); ++i)
        frames(1);
    ASSERT_TRUE(active("Canvas/Mission/MissionBox")) << "the box opens at 5.7 s";
    // The topmost widget at the button's place must be the button itself; if the mission box
    // covered it, another path would come back.
    for (const char* answer : {"Canvas/WatchVideoToRevive/Watch", "Canvas/WatchVideoToRevive/No"})
        EXPECT_EQ(test::topAt(*findByPath(answer)), answer);
}

TEST_F(PlayerStatus, TheOfferTimesOutAfterEightSeconds) {
    begin(1);
    ASSERT_GT(crashAhead(), 0);
    // The offer appears 120 frames after the wreck and lasts 480 more, so frame 599 is the last
    // one before the run fails.
    frames(120 + 479);
    EXPECT_FALSE(active("Canvas/LevelFailed"));
    frames(1);
    EXPECT_TRUE(active("Canvas/LevelFailed"));
}

TEST_F(PlayerStatus, WatchingRevivesOnceAndASecondWreckFailsFrozen) {
    begin(0);
    hold(Control::Accelerate, true);
    ASSERT_GT(crashAhead(), 0);
    // Five frames beyond the 120 after which the offer shows, so its buttons can be clicked.
    frames(125);
    ASSERT_TRUE(active("Canvas/WatchVideoToRevive"));
    click("Canvas/WatchVideoToRevive/Watch");
    int n = 0;
    while (!pc->enabled() && n < 600) {
        frames(1);
        ++n;
    }
    ASSERT_TRUE(pc->enabled()) << "revived";
    EXPECT_EQ(PlayerChecks::watched_count, 1);
    EXPECT_EQ(app->store().getInt(Key::Player_health.name), 0) << "the revive consumes the reward";
    frames(120);
    EXPECT_FALSE(active("Canvas/LevelFailed")) << "the offer's timeout does not fail a revived run";
    ASSERT_GT(crashAhead(), 0);
    frames(119);
    EXPECT_FALSE(active("Canvas/LevelFailed"));
    frames(1);
    EXPECT_TRUE(active("Canvas/LevelFailed")) << "no second offer: failed 2 s later";
    // The game is frozen here, unlike after a declined offer, which leaves the time scale at 1.
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(active("Canvas/WatchVideoToRevive"));
}

// The ads manager hands out rewards once a second; a Watch click may land on any frame of that second.
TEST_F(PlayerStatus, AVideoWatchedToItsEndRevivesWhateverFrameTheClickLandsOn) {
    // 62 offsets cover a full second of 60 frames and two more, so the click meets the
    // once-a-second reward check at every phase.
    for (int offset = 0; offset < 62; ++offset) {
        SCOPED_TRACE("clicked " + std::to_string(offset) + " frames after the offer");
        // The framework has already called SetUp before the body and calls TearDown after it.
        // Tearing down first and setting up second keeps the pairs balanced, and the last launch
        // is left for the framework to close.
        TearDown();  // a fresh launch each time
        SetUp();
        begin(0);
        ASSERT_GT(crashAhead(), 0);
        while (!active("Canvas/WatchVideoToRevive"))
            frames(1);
        frames(offset);
        click("Canvas/WatchVideoToRevive/Watch");
        // Stops at either outcome. 15 s is longer than the offer's 8 s timeout, so a lost reward
        // would show up as a failed run and not as an endless wait.
        for (int i = 0; i < 15 * 60 && !pc->enabled() && !active("Canvas/LevelFailed"); ++i)
            frames(1);
        EXPECT_TRUE(pc->enabled());
        EXPECT_FALSE(active("Canvas/LevelFailed"));
        EXPECT_EQ(PlayerChecks::watched_count, 1);
    }
}

TEST_F(PlayerStatus, AVideoClosedEarlyRevivesNothing) {
    begin(0);
    ASSERT_GT(crashAhead(), 0);
    frames(125);
    click("Canvas/WatchVideoToRevive/Watch");
    ASSERT_EQ(app->ads()->showing(), SimulatedAdNetwork::Showing::Video);
    frames(60);
    // Closed after one second of video, before the reward is earned: no watch is counted and no
    // reward is left in the store.
    app->ads()->closeShowing();
    for (int i = 0; i < 15 * 60 && !active("Canvas/LevelFailed"); ++i)
        frames(1);
    EXPECT_TRUE(active("Canvas/LevelFailed")) << "the offer's timeout fails the run";
    EXPECT_FALSE(pc->enabled());
    EXPECT_EQ(PlayerChecks::watched_count, 0);
    EXPECT_EQ(app->store().getInt(Key::Player_health.name), 0);
}

TEST_F(PlayerStatus, WithoutAVideoTheNoticeShowsAndTheRunFails) {
    begin(0, "none");
    ASSERT_GT(crashAhead(), 0);
    frames(125);
    // No frame runs between this click and the checks, so both the notice and the failure must
    // come from the press itself.
    click("Canvas/WatchVideoToRevive/Watch");
    EXPECT_TRUE(active("Canvas/SorryNoAds"));
    EXPECT_TRUE(active("Canvas/LevelFailed"));
}

TEST_F(PlayerStatus, TouchingTrafficAtTwentyFiveOrLessChangesNothing) {
    begin(0);
    ASSERT_LE(pc->speed, 25);
    Vec3 p = car->transform().position();
    // Spawned directly and not through crashAhead(), which would raise the speed to 40 and turn
    // the touch into a wreck.
    Ref<Object> mine = &spawn("hazard", {p.x, 0, p.z + 6})->transform().find("Hazard")->object();
    // Counts solid and trigger contacts alike. Without it the test would also pass if the vehicle
    // simply missed the hazard.
    struct ContactProbe : Component {
        int contacts = 0;
        void onCollisionEnter(Collision&) override { ++contacts; }
        void onTriggerEnter(Collider&) override { ++contacts; }
    };
    auto* probe = mine->addComponent<ContactProbe>();
    frames(120);
    EXPECT_GT(probe->contacts, 0) << "the truck did drive into it";
    EXPECT_TRUE(mine) << "the traffic part is not removed";
    EXPECT_TRUE(pc->enabled());
    EXPECT_FALSE(checks->jaja);
}

TEST_F(PlayerStatus, ACarPassingWithinOneMetreCountsOneNearMiss) {
    begin(0);
    hold(Control::Accelerate, true);
    frames(60);
    Vec3 p = car->transform().position();
    // 1.75 to the side passes close without touching and counts; the second hazard, 2.6 to the
    // other side, adds nothing.
    spawn("hazard", {p.x + 1.75f, 0, p.z + 20});
    frames(90);
    EXPECT_EQ(checks->nearMisses, 1);
    EXPECT_EQ(PlayerChecks::NearMissStatic, 1);
    EXPECT_TRUE(pc->enabled()) << "no contact";
    spawn("hazard", {car->transform().position().x - 2.6f, 0, car->transform().position().z + 20});
    frames(90);
    EXPECT_EQ(checks->nearMisses, 1) << "too far to the side";
}

TEST_F(PlayerStatus, AScrapeThatEndsInContactIsNoNearMiss) {
    begin(0);  // coasting well below 25: contact wrecks nothing
    Vec3 p = car->transform().position();
    Object* h = spawn("hazard", {p.x + 1.75f, 0, p.z});
    frames(3);
    // While the hazard is alongside on the right its name is remembered. The pass would count once
    // it ended, unless a contact clears the name first.
    ASSERT_TRUE(checks->currentTrafficCarNameRight.has_value());
    h->transform().setPosition({p.x + 1.2f, 0, car->transform().position().z});  // it leans into the truck
    for (int i = 0; i < 3 && checks->currentTrafficCarNameRight; ++i)
        frames(1);
    EXPECT_FALSE(checks->currentTrafficCarNameRight.has_value()) << "the contact forgets the name";
    destroy(h);  // and the scrape ends there
    frames(5);
    EXPECT_EQ(checks->nearMisses, 0);
}

TEST_F(PlayerStatus, NearMissesStillCountWhileTheOfferShows) {
    begin(0);
    ASSERT_GT(crashAhead(), 0);
    frames(125);
    ASSERT_TRUE(active("Canvas/WatchVideoToRevive"));
    Vec3 p = car->transform().position();
    Object* h = spawn("hazard", {p.x - 1.75f, 0, p.z});
    frames(3);
    // The wrecked vehicle stands still, so the hazard is moved 30 ahead to end the pass. It had
    // three frames alongside on the left to be noticed.
    h->transform().setPosition({p.x - 1.75f, 0, p.z + 30});
    frames(3);
    EXPECT_EQ(checks->nearMisses, 1);
}

TEST_F(PlayerStatus, ALastLifeWreckInViewOneRollsTheCameraAndStopsTheDistance) {
    begin(0);
    cam->ChangeCamera();
    ASSERT_EQ(cam->cameraSwitchCount, 1);
    ASSERT_GT(crashAhead(), 0);
    float d = PlayerChecks::Distance_traveled;
    // Moves the vehicle by hand while cam_ulta is set; the distance must still equal d afterwards.
    car->transform().translate({0, 0, 5});  // even a displacement does not count now
    frames(30);
    EXPECT_TRUE(checks->cam_ulta);
    EXPECT_FLOAT_EQ(PlayerChecks::Distance_traveled, d);
    float roll = cam->transform().eulerAngles().z;
    EXPECT_GE(roll, 55);
    EXPECT_LT(roll, 66);
    // 30 + 100 = 130 frames after the wreck, past the 120 at which the offer shows, so the flag is
    // down and the distance has grown again.
    frames(100);
    EXPECT_FALSE(checks->cam_ulta) << "until the offer shows";
    EXPECT_GT(PlayerChecks::Distance_traveled, d);
}

// A player who asked for reduced motion keeps a level camera through the same wreck.
TEST_F(PlayerStatus, WithReducedMotionTheWreckDoesNotRollTheCamera) {
    begin(0);
    PlayerSettings::current().reduceMotion = true;  // as the settings' Access page applies it
    cam->ChangeCamera();
    ASSERT_EQ(cam->cameraSwitchCount, 1);
    ASSERT_GT(crashAhead(), 0);
    frames(30);
    EXPECT_TRUE(checks->cam_ulta);
    // deltaAngle measures across the wrap at 360, so a roll of 359.8 counts as -0.2 and not as a
    // large tilt.
    EXPECT_NEAR(deltaAngle(0, cam->transform().eulerAngles().z), 0, 0.5f);
}

TEST_F(PlayerStatus, CoinsCountAndComeBackLater) {
    begin(1);
    Vec3 p = car->transform().position();
    Ref<Object> coin = spawn("coin", {p.x, 1.2f, p.z + 5});
    frames(60);
    EXPECT_FALSE(coin->activeSelf());
    // A taken coin is switched off, not destroyed, and waits in storedCoins until it is shown
    // again; the Ref therefore stays valid.
    EXPECT_EQ(checks->storedCoins.size(), 1u);
    // 3000 frames are 50 s, just past the longest wait of 49 s.
    frames(60 * 50);
    EXPECT_TRUE(coin->activeSelf()) << "back after 40 to 49 s";
    EXPECT_TRUE(checks->storedCoins.empty());
}

TEST_F(PlayerStatus, HeartsShowLivesUpToThree) {
    begin(0);
    Object* h1 = findByPath("Canvas/Hearts/H1");
    Object* h2 = findByPath("Canvas/Hearts/H2");
    Object* h3 = findByPath("Canvas/Hearts/H3");
    // 10000, the health a free ride starts with, shows no hearts at all, while 1 to 3 show as many
    // as there are lives.
    const std::pair<int, int> cases[] = {{3, 3}, {2, 2}, {1, 1}, {0, 0}, {10000, 0}};
    for (auto [health, shown] : cases) {
        checks->health = health;
        frames(1);
        EXPECT_EQ(h1->activeSelf(), shown >= 1) << health;
        EXPECT_EQ(h2->activeSelf(), shown >= 2) << health;
        EXPECT_EQ(h3->activeSelf(), shown >= 3) << health;
    }
}
