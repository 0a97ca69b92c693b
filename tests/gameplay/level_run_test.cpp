/*
 * Loads the stage with a stored mode and level and checks the rules around one run: its goal,
 * completion, unlocking, pausing, and leaving for a restart or the menu. The fixture writes the
 * selection to the store, loads the scene, switches the traffic off and looks up the level
 * manager, the UI controller and the vehicle for the tests. Game time moves as tests ask for
 * frames, so expected moments are frame counts at 60 a second. The pause and completion flags are
 * static and the store outlives a scene, so the order of storing, loading and stepping matters.
 */
#include <gtest/gtest.h>

#include "common/counting_ads.h"
#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "economy/AdsManager.h"
#include "gameplay/LevelManager.h"
#include "gameplay/PlayerChecks.h"
#include "gameplay/UI_Controller.h"
#include "gameplay/playerControler.h"
#include "platform/audio/audio.h"
#include "platform/services/ads.h"
#include "platform/ui/widgets.h"

using namespace zv;

class LevelRun : public test::EngineFixture {
  protected:
    void SetUp() override { EngineFixture::SetUp(); }
    void TearDown() override {
        EngineFixture::TearDown();  // the ads manager goes before the network it holds on to
        setAdNetwork(nullptr);
    }
    // Mode and level must be in the store before the scene loads, because the run takes its goal
    // and current level from them. A failed assertion here ends this helper but not the test that
    // called it.
    void start(int mode, int level) {
        store->setInt(Key::selectedMode.name, mode);
        store->setInt(Key::selectedLevel.name, level);
        loadGameScene("Stage_1");
        findByPath("Traffic")->setActive(false);  // the run's rules, with no traffic in the way
        frames(1);
        lm = findObjectOfType<LevelManager>();
        ui = findObjectOfType<UI_Controller>();
        car = find("player");
        ASSERT_TRUE(lm && ui && car);
    }
    void click(const char* path) {
        Button* b = findByPath(path)->getComponent<Button>();
        ASSERT_TRUE(b->clickable()) << path;
        b->press();
    }
    // Jumps the vehicle ahead: every displacement counts as distance driven.
    void driveTo(float z) {
        Vec3 p = car->transform().position();
        car->transform().setPosition({p.x, p.y, z});
        // Completion starts on the frame after the goal is reached, so one frame counts the jump
        // and the next can react to it.
        frames(2);
    }
    LevelManager* lm = nullptr;
    UI_Controller* ui = nullptr;
    Object* car = nullptr;
};

struct GoalCase {
    int level, goal;
};
class LevelGoal : public LevelRun, public ::testing::WithParamInterface<GoalCase> {};

TEST_P(LevelGoal, CareerLevelsTakeTheTableAndOthersKeepTheSceneGoal) {
    start(0, GetParam().level);
    EXPECT_EQ(lm->distanceToTravel, GetParam().goal);
    EXPECT_EQ(lm->currentLevel, GetParam().level);
}

// Levels 12 and -1 lie just outside the table and end up with 5000, the same goal the scene gives
// in other modes.
INSTANTIATE_TEST_SUITE_P(Table, LevelGoal,
                         ::testing::Values(GoalCase{0, 1200}, GoalCase{1, 2000}, GoalCase{2, 4000},
                                           GoalCase{5, 10000}, GoalCase{9, 20000}, GoalCase{10, 30000},
                                           GoalCase{11, 60000}, GoalCase{12, 5000}, GoalCase{-1, 5000}));

TEST_F(LevelRun, CareerLevelOneWithTheAcceleratorHeld) {
    hold(Control::Accelerate, true);
    start(0, 1);
    auto* pc = car->getComponent<playerControler>();
    // Looked up before the run gets going: the line is later detached from the vehicle, and this
    // path would then no longer lead to it.
    Object* fline = findByPath("player/RoadAhead/Fline");
    Object* done = findByPath("Canvas/LevelCompleted");
    int lineFrame = -1, lineDistance = -1, goalFrame = -1, onceFrame = -1, speed20Frame = -1;
    // Starts at 2 because start() has already run frame 1, so f is the frame number of the run.
    // The cap of 2400 frames is 40 s, which ends the loop if the level never completes.
    for (int f = 2; f <= 2400 && !done->activeSelf(); ++f) {
        float before = pc->speed;
        frames(1);
        // Catches the launch timer's reset. The held accelerator has carried the speed above 20 by
        // then, so a drop to exactly 20 must be an assignment and not a value passed on the way
        // up.
        if (speed20Frame < 0 && pc->speed == 20 && before > 20) speed20Frame = f;
        if (lineFrame < 0 && fline->activeSelf()) {
            lineFrame = f;
            lineDistance = lm->distanceTraveld;
        }
        if (goalFrame < 0 && lm->distanceTraveld >= 2000) goalFrame = f;
        if (onceFrame < 0 && lm->once) onceFrame = f;
    }
    EXPECT_EQ(speed20Frame, 181) << "3 s in at 60 frames a second";
    EXPECT_GE(lineDistance, 1816);
    EXPECT_LT(lineDistance, 1816 + 4) << "placed on the first frame the rounded distance reaches 1816";
    EXPECT_FLOAT_EQ(fline->transform().position().x, 0);
    // Without a parent the line stays where it was placed while the vehicle drives on towards it.
    EXPECT_EQ(fline->transform().parent(), nullptr);
    EXPECT_EQ(onceFrame, goalFrame + 1) << "completion starts on the frame after the goal";
    EXPECT_TRUE(done->activeSelf());
    EXPECT_TRUE(UI_Controller::GamePaused);
    EXPECT_TRUE(LevelManager::levelCompletednow);
    EXPECT_EQ(store->getInt(Key::LevelsUnlocked.name), 1);
    EXPECT_TRUE(Log::contains("0<1"));
    EXPECT_FALSE(findByPath("Canvas/Controls")->activeSelf());
}

struct UnlockCase {
    int level, before, after;
};
class Unlocks : public LevelRun, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(Unlocks, ACompletedLevelRaisesLevelsUnlockedByOneWhenBelowIt) {
    const auto& c = GetParam();
    store->setInt(Key::LevelsUnlocked.name, c.before);
    start(0, c.level);
    // Ten past the goal, so the rounded distance clears it with a margin.
    driveTo(static_cast<float>(lm->distanceToTravel + 10));
    frames(200);
    EXPECT_EQ(store->getInt(Key::LevelsUnlocked.name), c.after);
}

// Level 3 with 2 unlocked gives 3, and with 3 unlocked it stays at 3. Level 5 with 2 unlocked
// gives 3, not 5: one completion adds a single step however far ahead the level is.
INSTANTIATE_TEST_SUITE_P(Table, Unlocks,
                         ::testing::Values(UnlockCase{3, 2, 3}, UnlockCase{3, 3, 3}, UnlockCase{5, 2, 3},
                                           UnlockCase{0, 0, 0}));

TEST_F(LevelRun, OtherModesNeverCompleteButStillPlaceTheLine) {
    start(1, 3);
    EXPECT_EQ(lm->distanceToTravel, 5000) << "the scene's goal";
    Object* fline = findByPath("player/RoadAhead/Fline");
    driveTo(6000);
    frames(400);
    EXPECT_FALSE(lm->once);
    EXPECT_TRUE(fline->activeSelf());
}

TEST_F(LevelRun, PauseMutesAndFreezesResumeRestoresTheStoredVolume) {
    store->setFloat(Key::CurVolALL.name, 0.7f);
    start(0, 1);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.7f);
    // 0.3 differs from both the stored 0.7 and the muted 0, so the volume after Resume tells where
    // it was taken from.
    AudioListener::setVolume(0.3f);
    click("Canvas/Controls/PauseButton");
    EXPECT_TRUE(findByPath("Canvas/PausePanel")->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(AudioListener::volume(), 0);
    EXPECT_TRUE(UI_Controller::GamePaused);
    click("Canvas/PausePanel/Resume");
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.7f) << "the stored volume, not the one before the pause";
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(UI_Controller::GamePaused);
}

TEST_F(LevelRun, RestartReloadsWithTheTimeScaleStillZeroUntilThePlayerStatusStarts) {
    auto net = std::make_unique<test::CountingAds>();
    // The network is moved away in the next statement, so this plain pointer is what still reaches
    // its counter. It holds until TearDown replaces the network.
    test::CountingAds* n = net.get();
    setAdNetwork(std::move(net));
    start(0, 2);
    const int shown = n->shows;
    click("Canvas/Controls/PauseButton");
    click("Canvas/PausePanel/Restart");
    EXPECT_TRUE(findByPath("Canvas/LevelCompleted")->activeSelf()) << "shoga shows the completed panel";
    EXPECT_TRUE(findByPath("Canvas/Loading")->activeSelf());
    EXPECT_EQ(n->shows, shown + 1) << "restart shows an interstitial";
    // A Ref reads as null once its object is destroyed, which is how the reload is detected; the
    // plain lm pointer would be left dangling.
    Ref<LevelManager> old = lm;
    frames(1);  // the reload happens at the end of this frame
    EXPECT_FALSE(old);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(scenes->activeName(), "Stage_1");
    frames(1);  // the new scene's first frame: the player status starts
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(UI_Controller::GamePaused);
}

// The stage's loading panel carries the next loading bar: Home, Next and Restart leave before it fills, so
// it only takes over when the panel shows without a scene change; then it notes the stage it leaves.
TEST_F(LevelRun, TheLoadingPanelsBarLeavesForTheMenuNotingTheStage) {
    start(0, 1);
    findByPath("Canvas/Loading")->setActive(true);
    frames(60);
    EXPECT_EQ(scenes->activeName(), "Stage_1") << "1.2 s to fill";
    EXPECT_EQ(store->getInt(Key::levelnext.name), 0);
    // 60 + 20 frames make 1.33 s, past the 1.2 s (72 frames) the bar needs.
    frames(20);
    EXPECT_EQ(store->getInt(Key::levelnext.name), 2) << "the build index of the stage it left";
    EXPECT_EQ(scenes->activeName(), "MainMenu");
}

TEST_F(LevelRun, HomeShowsNoInterstitialNextDoesAndRaisesTheReturnFlag) {
    auto net = std::make_unique<test::CountingAds>();
    test::CountingAds* n = net.get();
    setAdNetwork(std::move(net));
    start(0, 1);
    // Counted after the start, so that ads shown while loading do not enter the comparison.
    const int shown = n->shows;
    ui->btn_home();
    EXPECT_EQ(n->shows, shown) << "home shows none";
    frames(1);
    EXPECT_EQ(scenes->activeName(), "MainMenu");
    EXPECT_FALSE(UI_Controller::next_wala_kaam);
    start(0, 1);
    EXPECT_FALSE(UI_Controller::next_wala_kaam) << "cleared at scene start";
    const int beforeNext = n->shows;
    ui->btn_next();
    EXPECT_EQ(n->shows, beforeNext + 1) << "next shows one";
    EXPECT_TRUE(UI_Controller::next_wala_kaam);
    frames(1);
    EXPECT_EQ(scenes->activeName(), "MainMenu");
    EXPECT_NE(findByPath("AdsManager"), nullptr) << "the ads manager survives scene loads";
}
