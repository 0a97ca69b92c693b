// The results panels: what a run is paid, that it is paid once, and only for a real ending.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "common/fixture.h"
#include "common/game_run.h"
#include "core/SaveKeys.h"
#include "gameplay/LevelManager.h"
#include "gameplay/PlayerChecks.h"
#include "gameplay/complete_stats.h"
#include "gameplay/my_hehe2.h"
#include "gameplay/playerControler.h"
#include "platform/loop/time.h"
#include "platform/store/store.h"
#include "platform/ui/widgets.h"

using namespace zv;

// Both panels on a canvas, as the stage has them, with the run's measures set by hand.
class ResultsPanel : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto panel = [](const char* name, bool failed) {
            std::string n = name;
            return R"({"name": ")" + n + R"(", "active": false, "components": [{"type": "complete_stats",
                "t_distance": "@Canvas/)" +
                   n + R"(/D", "t_speeding": "@Canvas/)" + n + R"(/S",
                "t_Nearmiss": "@Canvas/)" +
                   n + R"(/N", "t_missioncompleted": "@Canvas/)" + n + R"(/M",
                "r_t_totalMoney": "@Canvas/)" +
                   n + R"(/T", "levelFailed": )" + (failed ? "true" : "false") + R"(}],
               "children": [
                 {"name": "D", "components": [{"type": "Text", "text": "-"}]},
                 {"name": "S", "components": [{"type": "Text", "text": "-"}]},
                 {"name": "N", "components": [{"type": "Text", "text": "-"}]},
                 {"name": "M", "components": [{"type": "Text", "text": "-"}]},
                 {"name": "T", "components": [{"type": "Text", "text": "-"}]}]})";
        };
        build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
              panel("Completed", false) + "," + panel("Failed", true) + "]}]}");
        completed = findByPath("Canvas/Completed");
        failed = findByPath("Canvas/Failed");
    }
    void measures(float d, int s, int n) {
        PlayerChecks::Distance_traveled = d;
        PlayerChecks::OverSpeedingTimeStatic = s;
        PlayerChecks::NearMissStatic = n;
    }
    std::string text(const char* path) { return findByPath(path)->getComponent<Text>()->text; }
    int cash() { return store->getInt(Key::Cash.name); }
    Object* completed = nullptr;
    Object* failed = nullptr;
};

struct PayCase {
    bool failed;
    int level;
    float distance;
    int speeding, nearMisses, cashBefore, paid;
};
class Pays : public ResultsPanel, public ::testing::WithParamInterface<PayCase> {};

TEST_P(Pays, DistanceOverSpeedingNearMissesAndTheCompletedLevelsBonus) {
    const PayCase& c = GetParam();
    store->setInt(Key::selectedLevel.name, c.level);
    store->setInt(Key::Cash.name, c.cashBefore);
    measures(c.distance, c.speeding, c.nearMisses);
    LevelManager::levelCompletednow = !c.failed;
    (c.failed ? failed : completed)->setActive(true);
    EXPECT_EQ(cash(), c.cashBefore + c.paid);
    const char* p = c.failed ? "Canvas/Failed/" : "Canvas/Completed/";
    EXPECT_EQ(text((std::string(p) + "D").c_str()), std::to_string(static_cast<int>(std::floor(c.distance))));
    EXPECT_EQ(text((std::string(p) + "S").c_str()), std::to_string(c.speeding));
    EXPECT_EQ(text((std::string(p) + "N").c_str()), std::to_string(c.nearMisses));
    EXPECT_EQ(text((std::string(p) + "M").c_str()), c.failed ? "-" : std::to_string(c.level * 300));
    EXPECT_EQ(text((std::string(p) + "T").c_str()), std::to_string(c.paid));
}

INSTANTIATE_TEST_SUITE_P(Table, Pays,
                         ::testing::Values(PayCase{false, 1, 2000, 4, 3, 0, 333 + 8 + 30 + 300},
                                           PayCase{true, 1, 2000, 4, 3, 0, 333 + 8 + 30},
                                           PayCase{true, 1, 5, 0, 0, 100, 0},
                                           PayCase{false, 7, 5.99f, 0, 0, 0, 2100},
                                           PayCase{false, 3, 611.9f, 12, 1, 1500, 101 + 24 + 10 + 900}));

TEST_F(ResultsPanel, RestartsCompletedPanelOverAnUnfinishedRunPaysAndShowsNothing) {
    measures(900, 5, 2);
    LevelManager::levelCompletednow = false;  // the goal is not reached: restart stops the run
    completed->setActive(true);
    EXPECT_EQ(cash(), 0);
    EXPECT_EQ(text("Canvas/Completed/T"), "-");
}

TEST_F(ResultsPanel, ARunIsPaidOnceWhicheverPanelsItShows) {
    store->setInt(Key::selectedLevel.name, 2);
    measures(600, 0, 0);
    LevelManager::levelCompletednow = true;
    completed->setActive(true);
    ASSERT_EQ(cash(), 100 + 600);
    failed->setActive(true);  // a countdown running out over the completed panel
    completed->setActive(false);
    completed->setActive(true);
    EXPECT_EQ(cash(), 700);
    EXPECT_EQ(text("Canvas/Failed/T"), "-");
}

// The real stage with the SQLite store, driven as a player would.
class RunPay : public test::GameRun {
  protected:
    void begin(int mode, int level) {
        start({{"selectedMode", std::to_string(mode)}, {"selectedLevel", std::to_string(level)}});
        findByPath("Traffic")->setActive(false);  // the pay rules: the cases place their own cars
        hold(Control::Accelerate, true);
    }
    Object* at(const char* path) { return findByPath(path); }
    bool shown(const char* path) { return at(path)->activeInHierarchy(); }
    // Frames until the panel shows, at most `limit`; the frame count, or -1.
    int until(const char* panel, int limit) {
        for (int f = 1; f <= limit; ++f) {
            frames(1);
            if (shown(panel)) return f;
        }
        return -1;
    }
    int cash() { return app->store().getInt(Key::Cash.name); }
    static int earned(bool bonus, int level) {
        return static_cast<int>(std::floor(PlayerChecks::Distance_traveled / 6)) +
               2 * PlayerChecks::OverSpeedingTimeStatic + 10 * PlayerChecks::NearMissStatic +
               (bonus ? 300 * level : 0);
    }
    std::string text(const char* path) { return at(path)->getComponent<Text>()->text; }
    void click(const char* path) { at(path)->getComponent<Button>()->press(); }
    // A hazard a little ahead in the vehicle's lane, once it is fast enough to wreck on it: the last life
    // is lost, the offer times out.
    void wreck() {
        Object* car = find("player");
        while (car->getComponent<playerControler>()->speed <= 30)
            frames(1);
        Vec3 p = car->transform().position();
        spawn("hazard", {p.x, 0, p.z + 25});
        ASSERT_GT(until("Canvas/LevelFailed", 60 * 40), 0) << "the run never failed";
    }
    // A car passing a little to the side, close enough for a near miss.
    void passBeside() {
        Vec3 p = find("player")->transform().position();
        spawn("hazard", {p.x + 1.75f, 0, p.z + 30});
    }
};

TEST_F(RunPay, CareerLevelOneWithTheAcceleratorHeldIsPaidWhatItMeasuredShownAndStored) {
    begin(0, 1);
    frames(300);
    passBeside();
    ASSERT_GT(until("Canvas/LevelCompleted", 60 * 40), 0);
    const int expected = earned(true, 1);
    EXPECT_GT(PlayerChecks::NearMissStatic, 0) << "the car beside gives a near miss";
    EXPECT_GT(PlayerChecks::OverSpeedingTimeStatic, 0);
    EXPECT_EQ(cash(), expected);
    EXPECT_EQ(text("Canvas/LevelCompleted/Total"), std::to_string(expected));
    EXPECT_EQ(text("Canvas/LevelCompleted/Distance"),
              std::to_string(static_cast<int>(std::floor(PlayerChecks::Distance_traveled))));
    EXPECT_EQ(text("Canvas/LevelCompleted/NearMisses"), std::to_string(PlayerChecks::NearMissStatic));
    EXPECT_EQ(text("Canvas/LevelCompleted/Mission"), "300");
    frames(120);
    EXPECT_EQ(cash(), expected) << "paid once";
    click("Canvas/LevelCompleted/Restart");
    frames(240);
    ASSERT_FALSE(shown("Canvas/LevelCompleted")) << "a new run";
    EXPECT_EQ(cash(), expected) << "restarting a completed run pays nothing more";
    app.reset();  // the process ends: what was paid is in the file
    std::unique_ptr<Store> file = openSqliteStore((dir / "progress.db").string());
    EXPECT_EQ(file->getInt(Key::Cash.name), expected);
}

TEST_F(RunPay, AFailedRunIsPaidWithoutTheBonusAndItsRestartPaysNothing) {
    begin(0, 4);
    wreck();
    const int expected = earned(false, 4);
    EXPECT_GT(expected, 0);
    EXPECT_EQ(cash(), expected);
    EXPECT_EQ(text("Canvas/LevelFailed/Total"), std::to_string(expected));
    click("Canvas/LevelFailed/Restart");
    frames(300);
    EXPECT_EQ(cash(), expected) << "restart shows the completed panel for a frame: it must not pay";
    ASSERT_FALSE(shown("Canvas/LevelFailed"));
    hold(Control::Accelerate, false);  // the new run's pedal takes a fresh press
    held.tilt(0);
    frames(1);
    hold(Control::Accelerate, true);
    wreck();
    EXPECT_EQ(cash(), expected + earned(false, 4)) << "the next run is paid in its turn";
}

TEST_F(RunPay, RestartingFromThePausePanelPaysNothingHoweverOften) {
    begin(0, 1);
    for (int round = 0; round < 3; ++round) {
        frames(600);  // ten seconds of driving
        ASSERT_GT(PlayerChecks::Distance_traveled, 100);
        click("Canvas/Controls/PauseButton");
        click("Canvas/PausePanel/Restart");
        frames(1);
    }
    frames(60);
    EXPECT_EQ(cash(), 0);
}

// The stage as a timed one: the countdown prefab placed in its canvas with a one-minute limit.
class TimedRun : public RunPay {
  protected:
    void timed(int mode, int level) {
        begin(mode, level);
        Object* c = spawn("hud_countdown", {1150, 140, 0});
        c->transform().setParent(&at("Canvas")->transform(), true);
        gauge = c->getComponent<my_hehe2>();
        gauge->TotalTime = 1;  // read when it starts, on the next frame
    }
    my_hehe2* gauge = nullptr;
};

TEST_F(TimedRun, ItsTimeUpFailsTheRunFrozenAndPaysWithoutTheBonus) {
    timed(1, 1);  // infinite mode: only the countdown ends it
    int f = until("Canvas/LevelFailed", 60 * 70);
    ASSERT_GT(f, 0);
    EXPECT_NEAR(f / 60.0, 60, 0.1);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(cash(), earned(false, 1));
}

TEST_F(TimedRun, ACompletionWithinTheTimeStopsTheCountdownAndIsPaidOnce) {
    timed(0, 1);  // 2000 m: done within the minute
    ASSERT_GT(until("Canvas/LevelCompleted", 60 * 50), 0);
    const int paid = cash();
    EXPECT_EQ(paid, earned(true, 1));
    frames(60 * 40);  // past the minute
    EXPECT_FALSE(shown("Canvas/LevelFailed")) << "the failed panel over the completed one";
    EXPECT_TRUE(shown("Canvas/LevelCompleted"));
    EXPECT_EQ(cash(), paid);
    EXPECT_LT(gauge->time, 1);
}
