// Double taps: two taps within 0.3 s on a mode or highway button select it and start the run; every
// tap's own reset clears whatever count there is 0.3 s after it.
#include <gtest/gtest.h>

#include <string>

#include "core/SaveKeys.h"
#include "menus/DobuleTouch.h"
#include "menus/My_Game_Controller.h"
#include "menus/doubleTap.h"
#include "menus/menu_scene.h"
#include "platform/services/log.h"

using namespace zv;

// Checks double taps at three levels: real buttons in the menu, the DobuleTouch counter alone, and
// the doubleTap component with small hand-built scenes. The gap between taps is made by stepping
// frames, 60 to a second, so the 0.3 s limit is 18 frames. The menu cases follow a pair of taps
// through to the loaded stage, while the counter cases look at how the resets of earlier taps
// overlap later ones.
struct TapCase {
    const char* name;
    const char* button;
    int gapFrames;  // between the two taps, at 60 frames a second
    bool starts;
    const IntKey& key;
    int value;
};
class DoubleTapInMenu : public test::MenuScene, public ::testing::WithParamInterface<TapCase> {};

TEST_P(DoubleTapInMenu, WithinTheDelaySelectsAndStartsTheRunAndSlowerOnlySelects) {
    const TapCase& c = GetParam();
    // The saved mode 2 and highway 3 differ from the values the table expects, so an unchanged key
    // cannot pass for a selection.
    store->setInt(Key::FT.name, 1);
    store->setInt(Key::Modelock1.name, 1);
    store->setInt(Key::envsUnlocked.name, 2);
    store->setInt(Key::selectedMode.name, 2);
    store->setInt(Key::SelectedEnv.name, 3);
    openMenu();
    ASSERT_TRUE(tap("Canvas/RightBar/Play"));
    const std::string button = std::string("Canvas/ModeAndEnvironment/") + c.button;
    ASSERT_TRUE(tap(button));
    frames(c.gapFrames);
    ASSERT_TRUE(tap(button, 0));
    frames(2);
    EXPECT_EQ(store->getInt(c.key.name), c.value) << "each tap selects by itself";
    // A quick pair must already have brought up the loading screen two frames after the second
    // tap; a slow one must not.
    EXPECT_EQ(shown("Loading"), c.starts);
    // Half a second more outlasts the 0.3 s resets of both taps.
    frames(30);
    EXPECT_EQ(shown("Loading"), c.starts) << "a slow pair never starts later either";
    if (c.starts) {
        // A little over two seconds, for the loading screen to give way to the stage.
        frames(125);
        EXPECT_EQ(scenes->activeName(), "Stage_1");
        EXPECT_EQ(store->getInt(c.key.name), c.value) << "the run takes the double-tapped choice";
    } else {
        EXPECT_EQ(mc->my_count, 1) << "the menu stays where it was";
    }
}

// The close cases lie on either side of 18 frames: 16 frames are about 0.27 s and must start the
// run, 21 are 0.35 s and must not.
INSTANTIATE_TEST_SUITE_P(
    Table, DoubleTapInMenu,
    ::testing::Values(TapCase{"CareerQuick", "ModeCareer", 6, true, Key::selectedMode, 0},
                      TapCase{"InfiniteJustInTime", "ModeInfinite", 16, true, Key::selectedMode, 1},
                      TapCase{"CareerSlow", "ModeCareer", 21, false, Key::selectedMode, 0},
                      TapCase{"NightQuick", "EnvNight", 10, true, Key::SelectedEnv, 1},
                      TapCase{"DaySlow", "EnvDay", 30, false, Key::SelectedEnv, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The counting itself ---------------------------------------------------------------------------

class TapCounting : public test::EngineFixture {
  protected:
    // Counts the "True" entries in the log, the visible trace of a pair acting. The count adds up
    // over the test, so a second pair makes it 2.
    size_t acted() { return Log::count("True"); }
};

// Each tap sets off its own reset, and that reset clears the whole count, not just its own tap.
// Two taps less than 0.3 s apart can therefore fail to pair when the reset of an older tap falls
// between them.
TEST_F(TapCounting, EachTapsResetClearsLaterTapsTooAndAPairActsOnce) {
    auto roots = build(R"({"objects": [{"name": "B", "components": [{"type": "DobuleTouch"}]}]})");
    auto* t = roots[0]->getComponent<DobuleTouch>();
    frames(1);
    t->btn_click();
    frames(20);
    EXPECT_EQ(acted(), 0u) << "a single tap never acts";
    t->btn_click();
    frames(3);
    t->btn_click();  // 0.05 s later: a pair
    frames(1);
    EXPECT_EQ(acted(), 1u);
    EXPECT_TRUE(t->doublepressed);
    EXPECT_EQ(t->My_pressed, 0);
    frames(8);
    t->btn_click();  // 0.2 s after the pair's first tap, cleared by its reset 0.1 s later
    // Counted from the pair's first tap, the latest tap came at frame 12 and this runs to frame
    // 24, past the pair's resets at about 18 and 21.
    frames(12);
    EXPECT_EQ(t->My_pressed, 0);
    t->btn_click();  // 0.2 s after the last tap, yet alone
    frames(2);
    EXPECT_EQ(acted(), 1u);
    // Lets the resets still pending from the last two taps run out, so they cannot cut into the
    // next series.
    frames(30);
    // Taps at frames 0, 4 and 8: the second completes a pair and empties the count, so the third
    // is a first tap again.
    for (int i = 0; i < 3; ++i) {
        t->btn_click();
        frames(4);
    }
    EXPECT_EQ(acted(), 2u) << "three quick taps act once";
}

// One screen number and the saved values expected after a double tap on it; startCountAfter shows
// whether Start was pressed.
struct ScreenCase {
    int screenCount;
    int level, env, startCountAfter;  // level 1: the first-run value, untouched
};
class DoubleTapScreens : public test::EngineFixture, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(DoubleTapScreens, EachScreenSelectsItsChoiceThenPressesStart) {
    const ScreenCase& c = GetParam();
    // The three button numbers differ, so a value saved under the wrong key shows up. startCount
    // begins at 7, so one press of Start makes it 8.
    auto roots = build(R"({"objects": [
        {"name": "C", "components": [{"type": "ModeController"}, {"type": "LevelController"},
                                     {"type": "My_Game_Controller", "startCount": 7}]},
        {"name": "B", "components": [{"type": "doubleTap", "mc": "@C", "mgc": "@C", "lc": "@C",
                                      "ModebuttonNo": 2, "EnvbuttonNo": 3, "levelbuttonNo": 6,
                                      "screenCount": )" +
                       std::to_string(c.screenCount) + "}]}]}");
    auto* t = roots[1]->getComponent<doubleTap>();
    frames(1);
    // Both clicks fall in the same frame, the shortest gap there can be.
    t->btn_click();
    t->btn_click();
    frames(1);
    EXPECT_EQ(store->getInt(Key::selectedMode.name), c.screenCount == 0 ? 2 : 0);
    EXPECT_EQ(store->getInt(Key::selectedLevel.name), c.level);
    EXPECT_EQ(store->getInt(Key::SelectedEnv.name), c.env);
    EXPECT_EQ(roots[0]->getComponent<My_Game_Controller>()->startCount, c.startCountAfter);
    EXPECT_TRUE(t->doublepressed) << "whatever the screen";
}

// Screen 2 expects the highway to be saved along with the level. Screen 3 matches no choice:
// nothing is selected and startCount stays at 7, though the pair is still noticed.
INSTANTIATE_TEST_SUITE_P(Table, DoubleTapScreens,
                         ::testing::Values(ScreenCase{0, 1, 0, 8}, ScreenCase{1, 1, 3, 8},
                                           ScreenCase{2, 6, 3, 8}, ScreenCase{3, 1, 0, 7}));
