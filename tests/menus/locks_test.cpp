// What is open in the menu and what the choices store: level and environment locks, the level strip,
// environment purchases, mode videos, the selection markers and the developer buttons.
#include <gtest/gtest.h>

#include "core/SaveKeys.h"
#include "economy/AdsManager.h"
#include "menus/LevelController.h"
#include "menus/LocksController.h"
#include "menus/ModeController.h"
#include "menus/My_Game_Controller.h"
#include "menus/menu_scene.h"

using namespace zv;

// Checks how stored progress turns into locks, markers and selections in the menu, and which keys
// the menu's choices write back. SetUp marks the first run as done, so a case's own cash is not
// replaced by the starting amount. A case then stores its progress and opens the menu, acts
// through a tap or by calling a controller directly, and reads the store and the scene. Tables
// cover the level strip and the environment prices, and the developer cases follow the game
// through a reload of its scene.
class Locks : public test::MenuScene {
  protected:
    void SetUp() override {
        MenuScene::SetUp();
        store->setInt(Key::FT.name, 1);
        store->setInt(Key::firsttimesync.name, 1);
    }
    LocksController* locks() { return findObjectOfType<LocksController>(); }
    // n counts from 1, as in the object names. The pointer belongs to the loaded menu, so it has
    // to be fetched again after a reload.
    Button* level(int n) {
        return findByPath("Canvas/CareerLevels/Strip/Level" + std::to_string(n))->getComponent<Button>();
    }
};

TEST_F(Locks, AFreshInstallOpensLevelOneTheFirstEnvironmentAndNoEndlessMode) {
    // Throws away what SetUp stored, firsttimesync included, so that the menu itself has to write
    // the values checked below.
    store->deleteAll();
    store->setInt(Key::FT.name, 1);
    openMenu(false);
    // The click of level button 0 was raised once at the start: it selected level 1.
    EXPECT_EQ(store->getInt(Key::selectedLevel.name), 1);
    EXPECT_EQ(store->getInt(Key::LevelsUnlocked.name), 0);
    EXPECT_EQ(store->getInt(Key::envsUnlocked.name), 1);
    EXPECT_EQ(store->getInt(Key::Modelock1.name), 0);
    EXPECT_EQ(store->getInt(Key::Modelock2.name), 0);
    frames(2);
    // With LevelsUnlocked at 0 a single button may be open. The badge is compared as well, since
    // the picture and the button's interactable flag could disagree.
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(level(n)->interactable, n == 1) << n;
        EXPECT_EQ(findByPath("Canvas/CareerLevels/Strip/Level" + std::to_string(n) + "/Badge")
                      ->getComponent<Image>()
                      ->sprite,
                  n == 1 ? "tick" : "lock")
            << n;
    }
    EXPECT_FLOAT_EQ(findByPath("Canvas/CareerLevels/Strip")->transform().position().x, 1200);
    const char* envs[] = {"EnvDay", "EnvNight", "EnvSnow", "EnvDusk"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(findByPath(std::string("Canvas/ModeAndEnvironment/") + envs[i] + "/Lock")->activeSelf(),
                  i >= 1)
            << i;
    // Both mode keys are 0 here, so both overlays stay.
    EXPECT_TRUE(findByPath("Canvas/ModeAndEnvironment/ModeInfinite/Lock")->activeSelf());
    EXPECT_TRUE(findByPath("Canvas/ModeAndEnvironment/ModeFree/Lock")->activeSelf());
}

// unlocked is the stored count of completed levels, and x is where the strip must stand for it.
struct StripCase {
    int unlocked;
    float x;
    int selected;  // the level the start selects
};
class LevelStrip : public Locks, public ::testing::WithParamInterface<StripCase> {};

// The start selects the level after the completed ones: 3 completed selects level 4, with the
// strip at 400. From 9 on the selection stays at 10. The positions are not evenly spaced, 1200 to
// 1000 for the first step but 800 to 400 for the third, so they cannot be worked out from the
// count.
TEST_P(LevelStrip, StandsAtTheTablesPositionAndTheHighestOpenLevelIsSelected) {
    store->setInt(Key::LevelsUnlocked.name, GetParam().unlocked);
    openMenu();
    EXPECT_FLOAT_EQ(findByPath("Canvas/CareerLevels/Strip")->transform().position().x, GetParam().x);
    // The function is also checked without the scene, which tells a wrong position in the table
    // from one that was not applied to the strip.
    EXPECT_FLOAT_EQ(LocksController::stripX(GetParam().unlocked), GetParam().x);
    EXPECT_EQ(store->getInt(Key::selectedLevel.name), GetParam().selected);
    EXPECT_TRUE(findByPath("Canvas/CareerLevels/Strip/Level" + std::to_string(GetParam().selected) + "/Mark")
                    ->activeSelf());
}

// Past the last button (the last level completed, or Unlock All) the last button stands for the index.
INSTANTIATE_TEST_SUITE_P(Table, LevelStrip,
                         ::testing::Values(StripCase{0, 1200, 1}, StripCase{1, 1000, 2}, StripCase{2, 800, 3},
                                           StripCase{3, 400, 4}, StripCase{4, 0, 5}, StripCase{5, -200, 6},
                                           StripCase{8, -800, 9}, StripCase{9, -1000, 10},
                                           StripCase{10, -1000, 10}, StripCase{11, 1200, 10}));

// The first three numbers are the request and the state before it, the next two the state after
// it.
struct EnvCase {
    int envno, cash, envsBefore;
    int cashAfter, envsAfter;
    const char* notice;  // the panel that comes in, or null
};
class EnvironmentPurchase : public Locks, public ::testing::WithParamInterface<EnvCase> {};

TEST_P(EnvironmentPurchase, ChargesByNumberAndOpensTheNextEnvironmentInOrder) {
    const EnvCase& c = GetParam();
    store->setInt(Key::Cash.name, c.cash);
    store->setInt(Key::envsUnlocked.name, c.envsBefore);
    openMenu();
    // Called directly and not through a lock icon, so that the table can also pass numbers such as
    // 0, 11 and -2.
    locks()->btn_unlock_env(c.envno);
    rest();
    EXPECT_EQ(store->getInt(Key::Cash.name), c.cashAfter);
    EXPECT_EQ(store->getInt(Key::envsUnlocked.name), c.envsAfter);
    for (const char* n : {"Canvas/Unlocked", "Canvas/NotEnoughCash"})
        EXPECT_EQ(shown(n), c.notice && std::string(c.notice) == n) << n;
}

// The number sets the price and the count goes up by one whatever the number is: environment 3
// takes 10000 of 12000 and moves the count from 2 to 3, environment 10 moves it from 3 to 4.
// Exactly the price is enough, one less is refused: 2000 buys environment 1, 1999 does not.
// Numbers outside 1 to 10 change nothing and bring in no panel.
INSTANTIATE_TEST_SUITE_P(Table, EnvironmentPurchase,
                         ::testing::Values(EnvCase{1, 2000, 1, 0, 2, "Canvas/Unlocked"},
                                           EnvCase{1, 1999, 1, 1999, 1, "Canvas/NotEnoughCash"},
                                           EnvCase{2, 5000, 1, 0, 2, "Canvas/Unlocked"},
                                           EnvCase{3, 12000, 2, 2000, 3, "Canvas/Unlocked"},
                                           EnvCase{10, 10000, 3, 0, 4, "Canvas/Unlocked"},
                                           EnvCase{0, 50000, 1, 50000, 1, nullptr},
                                           EnvCase{11, 50000, 1, 50000, 1, nullptr},
                                           EnvCase{-2, 50000, 1, 50000, 1, nullptr}));

TEST_F(Locks, ABoughtEnvironmentsLockGoesAndItsButtonSelectsIt) {
    store->setInt(Key::Cash.name, 2500);
    openMenu();
    ASSERT_TRUE(tap("Canvas/RightBar/Play"));
    ASSERT_TRUE(tap("Canvas/ModeAndEnvironment/EnvNight/Lock"));
    ASSERT_TRUE(tap("Canvas/Unlocked/Ok"));
    // 2500 less the price of 2000 for environment 1.
    EXPECT_EQ(store->getInt(Key::Cash.name), 500);
    EXPECT_FALSE(findByPath("Canvas/ModeAndEnvironment/EnvNight/Lock")->activeSelf());
    EXPECT_TRUE(findByPath("Canvas/ModeAndEnvironment/EnvSnow/Lock")->activeSelf());
    ASSERT_TRUE(tap("Canvas/ModeAndEnvironment/EnvNight"));
    EXPECT_EQ(store->getInt(Key::SelectedEnv.name), 1);
    EXPECT_TRUE(findByPath("Canvas/ModeAndEnvironment/EnvNight/Mark")->activeSelf());
    EXPECT_FALSE(findByPath("Canvas/ModeAndEnvironment/EnvDay/Mark")->activeSelf());
    EXPECT_EQ(findObjectOfType<My_Game_Controller>()->slectedEnv, 1);
}

TEST_F(Locks, AModeOverlayGoesOnlyForAKeyOfExactlyOneAndAfterAVideoOnTheNextRefresh) {
    // A 2 is neither locked by default nor unlocked: the overlay stays, which shows that the key
    // is compared with 1 and not just tested for being nonzero.
    store->setInt(Key::Modelock1.name, 2);
    store->setInt(Key::Modelock2.name, 1);
    openMenu();
    EXPECT_TRUE(findByPath("Canvas/ModeAndEnvironment/ModeInfinite/Lock")->activeSelf());
    EXPECT_FALSE(findByPath("Canvas/ModeAndEnvironment/ModeFree/Lock")->activeSelf());
    // The key is written straight into the store with no call to the controller, so the overlay
    // can go only because the menu reads the key again while it runs.
    store->setInt(Key::Modelock1.name, 1);
    frames(1);
    EXPECT_FALSE(findByPath("Canvas/ModeAndEnvironment/ModeInfinite/Lock")->activeSelf());
}

TEST_F(Locks, WithoutAVideoTheNoVideoNoticeShowsAndTheRewardTypeStays) {
    openMenu();
    // This offer would ask for type 1, so a 3 that is still there shows that no request was made.
    store->setInt(Key::rewardType.name, 3);
    AdsManager::Instance()->RewardIsAwailable = false;
    ASSERT_TRUE(tap("Canvas/RightBar/Play"));
    ASSERT_TRUE(tap("Canvas/ModeAndEnvironment/ModeInfinite/Lock"));
    rest();
    EXPECT_TRUE(shown("Canvas/SorryNoAds"));
    EXPECT_EQ(store->getInt(Key::rewardType.name), 3);
    ASSERT_TRUE(tap("Canvas/SorryNoAds/Ok"));
    rest();
    EXPECT_FALSE(shown("Canvas/SorryNoAds"));
}

TEST_F(Locks, WithAVideoLoadedEachOfferAsksForItsRewardType) {
    openMenu();
    struct Case {
        // A pointer to a member function lets one loop call three different offers on the same
        // controller.
        void (LocksController::*offer)();
        int type;
    };
    for (const Case& c : {Case{&LocksController::unlockmode1, 1}, Case{&LocksController::unlockmode2, 2},
                          Case{&LocksController::giveRewardsonVideo, 0}}) {
        // None of the three offers uses 9, so a match below proves that the offer wrote its type,
        // including the one that expects 0.
        store->setInt(Key::rewardType.name, 9);
        // Set again on each pass, so that no offer depends on what the one before it did with the
        // loaded video.
        AdsManager::Instance()->RewardIsAwailable = true;
        (locks()->*c.offer)();
        EXPECT_EQ(store->getInt(Key::rewardType.name), c.type);
    }
    rest();
    EXPECT_FALSE(shown("Canvas/SorryNoAds"));
}

TEST_F(Locks, ModeAndLevelChoicesStoreTheirKeyAndLightOneMarker) {
    store->setInt(Key::selectedMode.name, 2);
    // Opens the second mode, so that its button can be tapped below without a lock on it.
    store->setInt(Key::Modelock1.name, 1);
    openMenu();
    auto* mode = findObjectOfType<ModeController>();
    EXPECT_EQ(mode->slectedMode, 2);
    const char* marks[] = {"Canvas/ModeAndEnvironment/ModeCareer/Mark",
                           "Canvas/ModeAndEnvironment/ModeInfinite/Mark",
                           "Canvas/ModeAndEnvironment/ModeFree/Mark"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(findByPath(marks[i])->activeSelf(), i == 2) << i;
    ASSERT_TRUE(tap("Canvas/RightBar/Play"));
    ASSERT_TRUE(tap("Canvas/ModeAndEnvironment/ModeInfinite"));
    EXPECT_EQ(store->getInt(Key::selectedMode.name), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(findByPath(marks[i])->activeSelf(), i == 1) << i;
    mode->DoubleTapSelectMode(7);  // a number no marker covers lights none
    EXPECT_EQ(store->getInt(Key::selectedMode.name), 7);
    for (const char* m : marks)
        EXPECT_FALSE(findByPath(m)->activeSelf()) << m;
    auto* lv = findObjectOfType<LevelController>();
    // Level 1 is the one the start selected; an environment number that leaked into the level
    // would show up as 3.
    lv->selectenv(3);
    EXPECT_EQ(store->getInt(Key::SelectedEnv.name), 3);
    EXPECT_EQ(lv->slectedLevel, 1) << "selectenv stores the environment and nothing else";
}

// --- Developer buttons -------------------------------------------------------------------------------

class DeveloperButtons : public Locks {};

TEST_F(DeveloperButtons, AreHiddenAndDoNothingUnlessEnabled) {
    // The switch is static and shared by all cases in the process, so each developer case sets it
    // for itself before the menu opens.
    My_Game_Controller::developer = false;
    store->setInt(Key::Cash.name, 50);
    openMenu();
    EXPECT_FALSE(findByPath("Canvas/BottomBar/Developer")->activeSelf());
    auto* mgc = findObjectOfType<My_Game_Controller>();
    // The buttons are hidden, so the handlers are called directly: they have to refuse by
    // themselves. The three checks below match them in turn: the cash, the unlocked levels and a
    // key that a reset would erase.
    mgc->btn_addcash();
    mgc->btn_UnlockAll();
    mgc->btn_reset();
    EXPECT_EQ(store->getInt(Key::Cash.name), 50);
    EXPECT_EQ(store->getInt(Key::LevelsUnlocked.name), 0);
    EXPECT_TRUE(store->hasKey(Key::FT.name));
}

TEST_F(DeveloperButtons, WhenEnabledAddCashUnlockAllReplacesTheBalanceAndReopensTheMenu) {
    My_Game_Controller::developer = true;
    // Adding cash gives 1000, from 49000 to 50000. That balance is well above the 10000 that
    // Unlock All sets, so adding, which would give 60000, cannot pass for replacing.
    store->setInt(Key::Cash.name, 49000);
    openMenu();
    ASSERT_TRUE(tap("Canvas/BottomBar/Developer/AddCash"));
    EXPECT_EQ(store->getInt(Key::Cash.name), 50000);
    ASSERT_TRUE(tap("Canvas/BottomBar/Developer/UnlockAll"));
    EXPECT_EQ(store->getInt(Key::Cash.name), 10000) << "replaced, not added";
    EXPECT_EQ(store->getInt(Key::LevelsUnlocked.name), 10);
    EXPECT_EQ(store->getInt(Key::envsUnlocked.name), 10);
    EXPECT_EQ(store->getInt(Key::Modelock1.name), 1);
    EXPECT_EQ(store->getInt(Key::Modelock2.name), 1);
    // The scene has the same name before and after the reload, so the name cannot prove it. The
    // reference turns false when its object is destroyed, which a plain pointer would not show.
    Ref<MenuController> before = mc;
    frames(70);
    EXPECT_FALSE(before) << "the menu was loaded again";
    EXPECT_EQ(scenes->activeName(), "MainMenu");
    frames(2);
    EXPECT_EQ(store->getInt(Key::selectedLevel.name), 10) << "the last level button stands for index 10";
    // Looked up anew, as the buttons of the first menu went with it.
    EXPECT_TRUE(level(10)->interactable);
}

TEST_F(DeveloperButtons, WhenEnabledResetErasesEverythingAndTheStartUpScreenAsksAgain) {
    My_Game_Controller::developer = true;
    // Consent is stored first, so that the question at the end can come only from the erasing.
    store->setInt(Key::privacy.name, 1);
    openMenu();
    ASSERT_TRUE(tap("Canvas/BottomBar/Developer/Reset"));
    // Looked at before the frames that load the next scene, since a starting scene may store keys
    // again.
    EXPECT_FALSE(store->hasKey(Key::privacy.name));
    EXPECT_FALSE(store->hasKey(Key::FT.name));
    EXPECT_FALSE(store->hasKey(Key::Cash.name));
    frames(70);
    EXPECT_EQ(scenes->activeName(), "Startup");
    frames(2);
    EXPECT_TRUE(findByPath("Canvas/Privacy")->activeSelf());
}
