// The timed career missions in the real stage: which countdown a level shows, and that it counts down
// and ends the run when its minutes are up.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/game_run.h"
#include "gameplay/my_hehe1.h"
#include "platform/loop/time.h"
#include "platform/ui/widgets.h"

using namespace zv;

// Starts the real stage with a chosen mode and level and checks it through scene paths: which
// countdown gauge is active, then what the four-minute one shows as its time runs out. Both suites
// go through begin(), which writes the two saved choices before the stage starts and steps one
// frame so that the gauges are set up when they are read. Time passes only through frames(), at 60
// a second, so each expected clock text follows from the frames stepped so far.
class TimedMissions : public test::GameRun {
  protected:
    void begin(int mode, int level) {
        start({{"selectedMode", std::to_string(mode)}, {"selectedLevel", std::to_string(level)}});
        frames(1);
    }
    // A path that finds no object counts as not shown, so a misspelt name passes a false
    // expectation and fails a true one.
    static bool shown(const std::string& path) {
        Object* o = findByPath(path);
        return o && o->activeInHierarchy();
    }
    static std::string text(const std::string& path) { return findByPath(path)->getComponent<Text>()->text; }
};

struct TimedLevelCase {
    int mode, level;
    const char* countdown;  // under Canvas/TimedMissions, or "" for none
};
class MissionCountdown : public TimedMissions, public ::testing::WithParamInterface<TimedLevelCase> {};

TEST_P(MissionCountdown, OnlyATimedCareerLevelShowsItsCountdown) {
    const TimedLevelCase& c = GetParam();
    begin(c.mode, c.level);
    // All five gauges are checked in each case, so a second gauge left on fails too. The empty
    // countdown equals none of the names and so expects all of them hidden.
    for (const char* name :
         {"FourMinutes", "TenMinutes", "TwelveMinutes", "SixteenMinutes", "TwentyFourMinutes"})
        EXPECT_EQ(shown(std::string("Canvas/TimedMissions/") + name), name == std::string(c.countdown))
            << name;
}

// The last two rows repeat career levels 2 and 9 in modes 1 and 2, where the same level numbers
// must show no countdown.
INSTANTIATE_TEST_SUITE_P(
    Table, MissionCountdown,
    ::testing::Values(TimedLevelCase{0, 2, "FourMinutes"}, TimedLevelCase{0, 6, "TenMinutes"},
                      TimedLevelCase{0, 7, "TwelveMinutes"}, TimedLevelCase{0, 9, "SixteenMinutes"},
                      TimedLevelCase{0, 10, "TwentyFourMinutes"}, TimedLevelCase{0, 1, ""},
                      TimedLevelCase{0, 3, ""}, TimedLevelCase{0, 8, ""}, TimedLevelCase{1, 2, ""},
                      TimedLevelCase{2, 9, ""}));

TEST_F(TimedMissions, LevelTwosFourMinutesCountDownTurnTheNeedleAndFailTheRunWhenTheyAreUp) {
    begin(0, 2);
    findByPath("Traffic")->setActive(false);  // nothing on the road ends the run first
    Object* player = findByPath("player");
    const std::string gauge = "Canvas/TimedMissions/FourMinutes";
    Object* needle = findByPath(gauge + "/Needle");
    EXPECT_EQ(text(gauge + "/Time"), "03:59") << "the first second is counted at once";
    const float atStart = needle->transform().eulerAngles().z;
    // The clock reads 03:59 at the start, so 120 whole seconds later it reads 01:59. The extra
    // half second keeps the checks away from the moment the text changes.
    frames(60 * 120 + 30);  // half the limit, and half a second
    EXPECT_EQ(text(gauge + "/Time"), "01:59");
    EXPECT_NEAR(findByPath(gauge + "/Bar")->getComponent<Image>()->fillAmount, 0.5f, 0.01f);
    const float atHalf = needle->transform().eulerAngles().z;
    // Adding 360 before fmod keeps the difference positive when the angle wraps below zero: from
    // 30 to 299.625 gives 90.375.
    EXPECT_NEAR(std::fmod(atStart - atHalf + 360.0f, 360.0f), 90.375f, 0.5f)
        << "120.5 s at 0.75 degrees a second: the needle sweeps its dial over any even limit";
    EXPECT_FALSE(shown("Canvas/LevelFailed"));
    player->setActive(false);  // parked: the distance goal is not reached first
    frames(60 * 119);  // 239.5 s
    EXPECT_FALSE(shown("Canvas/LevelFailed")) << "the four minutes are not up yet";
    // This reaches 240.5 s, half a second past the limit.
    frames(60);
    EXPECT_TRUE(shown("Canvas/LevelFailed"));
    EXPECT_EQ(text(gauge + "/Time"), "00:00");
    EXPECT_EQ(Time::timeScale(), 0) << "the stage freezes on the failed panel";
}
