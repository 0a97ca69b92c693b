// The classic menu as a player meets it: its panels by taps, the sound switch against the listener,
// the Back key, the level grids with their covers and the way into a stage, the truck shop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fixture.h"
#include "core/PlayLoadingBar.h"
#include "core/SaveKeys.h"
#include "economy/truck_selection.h"
#include "menus/LevelSelect.h"
#include "menus/taps.h"
#include "platform/audio/audio.h"
#include "platform/services/system.h"
#include "platform/ui/widgets.h"
#include "settings/MainMenu.h"

using namespace zv;

namespace {
// Stands in for the system during a test: an address is noted instead of opened, and true is
// returned so the caller sees the page as opened.
struct OpenedUrls : SystemBackend {
    std::vector<std::string> opened;
    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    void keepScreenAwake(bool) override {}
};
}  // namespace

class ClassicMenu : public test::EngineFixture {
  protected:
    // The backend goes in after the base set-up and before any scene loads. A link file that does
    // not load is a fatal failure, and gtest then skips the test body instead of running it
    // without addresses.
    void SetUp() override {
        EngineFixture::SetUp();
        setSystemBackend(&urls);
        std::string err;
        ASSERT_TRUE(loadLinks(ZV_CONTENT_DIR, err)) << err;
    }
    // The engine is taken down while the backend is still installed. The pointer is then cleared,
    // because urls is a member of this object and dies with it.
    void TearDown() override {
        EngineFixture::TearDown();
        setSystemBackend(nullptr);
    }
    // Loads the menu afresh, so a test may call it several times to play a new start against the
    // same store. The menu pointer is looked up again each time. A failed ASSERT here returns from
    // this helper, not from the test that called it.
    void open() {
        loadGameScene("ClassicMenu");
        frames(2);
        menu = findObjectOfType<MainMenu>();
        ASSERT_NE(menu, nullptr);
    }
    ::testing::AssertionResult tap(const std::string& path) {
        // The helper gets a way to step the engine itself, so a tap may use up frames. Tests that
        // measure time therefore count from after the tap.
        return test::tapWhenReady(path, [this] { frames(1); });
    }
    // One press of the Back key: down on one frame, up on the next.
    void back() {
        // The release gets frames of its own, so that a following call starts with the key up and
        // counts as a new press.
        hold(Control::Back, true);
        frames(1);
        hold(Control::Back, false);
        frames(2);
    }
    // Asks for the object and its parents to be active. A path that finds nothing reads as hidden
    // too, so a check for hidden does not prove that the object exists.
    static bool shown(const std::string& path) {
        Object* o = findByPath(path);
        return o && o->activeInHierarchy();
    }
    // Frames until the active scene is `name`; -1 if it never is within `max`.
    int framesTo(const std::string& name, int max) {
        // The frame runs before the check, so the smallest result is 1, even when the scene was
        // already active at the call.
        for (int f = 1; f <= max; ++f) {
            frames(1);
            if (scenes->activeName() == name) return f;
        }
        return -1;
    }
    OpenedUrls urls;
    MainMenu* menu = nullptr;
};

// The stored switch decides and the listener follows it, whatever volume it had before. A missing
// key means sound on, and that has to be told apart from a stored 0, which means silence.
TEST_F(ClassicMenu, TheSoundSwitchAndTheListenerAgreeAtEveryStart) {
    struct Case {
        const char* what;
        // False leaves the key out of the store altogether; value is then unused.
        bool stored;
        int value;
        float listenerBefore;
        float listenerAfter;
        bool muteFaceShown;  // "SoundOff": press to mute, shown while sound is on
    };
    // The volume before the start differs from the one wanted after it in each row, so a menu that
    // left the listener alone would fail all three.
    const Case cases[] = {
        {"fresh installation", false, 0, 0.4f, 1.0f, true},
        {"switched on", true, 1, 0.4f, 1.0f, true},
        {"switched off, a new process at volume 1", true, 0, 1.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the round before stored; otherwise the first row's missing key would depend
        // on the order of the rows.
        store->deleteAll();
        if (c.stored) store->setInt(Key::SoundValue.name, c.value);
        AudioListener::setVolume(c.listenerBefore);
        open();
        EXPECT_FLOAT_EQ(AudioListener::volume(), c.listenerAfter);
        EXPECT_EQ(shown("Canvas/PlayPanel/SoundOff"), c.muteFaceShown);
        EXPECT_EQ(shown("Canvas/PlayPanel/SoundOn"), !c.muteFaceShown);
    }
}

// The two faces are two buttons in one place: a tap on SoundOff stores 0 and brings up SoundOn,
// and a tap on that one stores 1 again.
TEST_F(ClassicMenu, TheSwitchStoresItsFaceAndTheNextStartKeepsIt) {
    open();
    ASSERT_TRUE(tap("Canvas/PlayPanel/SoundOff"));
    frames(1);
    EXPECT_EQ(store->getInt(Key::SoundValue.name), 0);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
    EXPECT_TRUE(shown("Canvas/PlayPanel/SoundOn"));
    AudioListener::setVolume(1);  // as a fresh process would have it
    // Silence after this start shows that the 0 really reached the store, since a missing key
    // would have brought the volume to 1.
    open();
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
    ASSERT_TRUE(tap("Canvas/PlayPanel/SoundOn"));
    frames(1);
    EXPECT_EQ(store->getInt(Key::SoundValue.name), 1);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
}

// Follows one choice across four panels and two scene states. The level picked on the night grid
// fixes the garage's back button, the camera and the stage number, long before the bar uses that
// number to load Stage_2.
TEST_F(ClassicMenu, ANightLevelLeadsThroughTheTruckShopAndTheLoadingBarToTheNightStage) {
    open();
    ASSERT_TRUE(tap("Canvas/PlayPanel/Play"));
    frames(1);
    EXPECT_TRUE(shown("Canvas/LevelPanal"));
    EXPECT_FALSE(shown("Canvas/PlayPanel"));
    ASSERT_TRUE(tap("Canvas/LevelPanal/Night"));
    frames(1);
    EXPECT_TRUE(shown("Canvas/NightPanal"));
    EXPECT_FALSE(shown("Canvas/LevelPanal"));
    // The store is empty here, so one level per grid is open and the cover of level 2 lies over
    // its button.
    EXPECT_EQ(test::reachable("Canvas/NightPanal/Level2"), nullptr) << "covered: a tap meets the lock";
    ASSERT_TRUE(tap("Canvas/NightPanal/Level1"));
    frames(1);
    EXPECT_EQ(store->getInt(Key::level.name), 1);
    EXPECT_EQ(store->getInt(Key::selectedLevel.name), 1);
    EXPECT_FALSE(shown("Canvas/NightPanal"));
    EXPECT_TRUE(shown("Canvas/Garage"));
    EXPECT_TRUE(shown("Canvas/Garage/BackNight"));
    EXPECT_FALSE(shown("Canvas/Garage/BackDay"));
    EXPECT_FALSE(shown("Canvas/Garage/BackSnow"));
    EXPECT_FALSE(shown("Cam"));
    EXPECT_TRUE(shown("Cam_1"));
    // The bar is found while it is still switched off, and the pointer is used up to the moment
    // the stage replaces this scene, not after it.
    auto* bar = findByPath("Loading/BarLoader")->getComponent<PlayLoadingBar>();
    EXPECT_EQ(bar->stageno, 2);
    EXPECT_FALSE(bar->enabled()) << "the bar waits until a stage starts";
    ASSERT_TRUE(tap("Canvas/Garage/Drive"));
    frames(1);
    EXPECT_TRUE(shown("Loading"));
    EXPECT_TRUE(bar->enabled());
    // The bar fills in 2 s.
    int f = framesTo("Stage_2", 200);
    // 2 s are 120 frames at 60 a second. One frame has already run since the tap, and the window
    // leaves about five on either side.
    EXPECT_GE(f, 115);
    EXPECT_LE(f, 125);
}

// Each way in must come out through its own button: garage to grid, grid to the environment panel,
// and from there to the play panel.
TEST_F(ClassicMenu, TheGarageLeadsBackToTheGridOfItsWayIn) {
    struct Case {
        const char* grid;
        // This is the button on the environment panel that opens the grid; the path to level 1 is
        // put together from grid below.
        const char* handlerButton;  // the grid's level 1
        const char* garageBack;
    };
    const Case cases[] = {{"DayPanal", "Canvas/LevelPanal/Day", "Canvas/Garage/BackDay"},
                          {"NightPanal", "Canvas/LevelPanal/Night", "Canvas/Garage/BackNight"},
                          {"SnowPanal", "Canvas/LevelPanal/Snow", "Canvas/Garage/BackSnow"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        open();
        // No frames are run between these four taps, because the tap helper steps the engine
        // itself when a target is not ready yet.
        ASSERT_TRUE(tap("Canvas/PlayPanel/Play"));
        ASSERT_TRUE(tap(c.handlerButton));
        ASSERT_TRUE(tap(std::string("Canvas/") + c.grid + "/Level1"));
        ASSERT_TRUE(tap(c.garageBack));
        frames(1);
        EXPECT_FALSE(shown("Canvas/Garage"));
        EXPECT_TRUE(shown(std::string("Canvas/") + c.grid));
        ASSERT_TRUE(tap(std::string("Canvas/") + c.grid + "/Back"));
        frames(1);
        EXPECT_TRUE(shown("Canvas/LevelPanal"));
        ASSERT_TRUE(tap("Canvas/LevelPanal/Back"));
        frames(1);
        EXPECT_TRUE(shown("Canvas/PlayPanel"));
    }
}

// The panels are left in the reverse of the order they were opened in. On the play panel the key
// turns into a switch for the exit confirmation.
TEST_F(ClassicMenu, TheBackKeyTakesOnePanelBackPerPress) {
    open();
    ASSERT_TRUE(tap("Canvas/PlayPanel/Play"));
    ASSERT_TRUE(tap("Canvas/LevelPanal/Snow"));
    frames(1);
    // Two panels could answer this key. If one press reached both, the play panel would already be
    // showing and the check for LevelPanal would fail.
    back();
    EXPECT_FALSE(shown("Canvas/SnowPanal"));
    EXPECT_TRUE(shown("Canvas/LevelPanal")) << "the grid closes, and the same press goes no further";
    back();
    EXPECT_FALSE(shown("Canvas/LevelPanal"));
    EXPECT_TRUE(shown("Canvas/PlayPanel"));
    // On the play panel: the exit confirmation, then closed again by the next press.
    back();
    EXPECT_TRUE(shown("ExitPanel"));
    back();
    EXPECT_FALSE(shown("ExitPanel"));
}

// Unlike the garage's own buttons, the key does not follow the way in. After level 1 of the day,
// BackDay would return to DayPanal, while the key shows NightPanal.
TEST_F(ClassicMenu, BackInTheGarageShowsTheNightGridWhicheverWayLedThere) {
    open();
    ASSERT_TRUE(tap("Canvas/PlayPanel/Play"));
    ASSERT_TRUE(tap("Canvas/LevelPanal/Day"));
    ASSERT_TRUE(tap("Canvas/DayPanal/Level1"));
    frames(1);
    back();
    EXPECT_FALSE(shown("Canvas/Garage"));
    EXPECT_TRUE(shown("Canvas/NightPanal"));
}

// No is tried first, while the quit request is still down, so that the check after it means
// something. Yes then raises the request without a further frame.
TEST_F(ClassicMenu, ExitAsksFirstAndYesQuits) {
    open();
    ASSERT_TRUE(tap("Canvas/PlayPanel/Exit"));
    frames(1);
    EXPECT_TRUE(shown("ExitPanel"));
    ASSERT_TRUE(tap("ExitPanel/No"));
    frames(1);
    EXPECT_FALSE(shown("ExitPanel"));
    EXPECT_FALSE(quitRequested());
    ASSERT_TRUE(tap("Canvas/PlayPanel/Exit"));
    ASSERT_TRUE(tap("ExitPanel/Yes"));
    EXPECT_TRUE(quitRequested());
}

TEST_F(ClassicMenu, TheStoreButtonsOpenTheirConfiguredPages) {
    open();
    ASSERT_TRUE(tap("Canvas/PlayPanel/RateUs"));
    ASSERT_TRUE(tap("Canvas/PlayPanel/MoreGames"));
    // Comparing the whole list also checks the order and that each tap opened exactly one page.
    // The expected addresses come from the link file read in SetUp, so a changed link needs no
    // change here.
    EXPECT_EQ(urls.opened,
              (std::vector<std::string>{linkAddress("store_rating"), linkAddress("store_developer")}));
}

TEST_F(ClassicMenu, QuickRunLoadsTheTownScene) {
    open();
    ASSERT_TRUE(tap("Canvas/PlayPanel/QuickPlay"));
    // One frame from tap to stage means that this button goes past the loading bar, the garage and
    // the level grids.
    EXPECT_EQ(framesTo("Stage_1", 3), 1) << "\"SimpleTown\" is the day stage";
}

TEST_F(ClassicMenu, MainMenuGoesBackThroughItsLoadingBar) {
    open();
    ASSERT_TRUE(tap("Canvas/PlayPanel/MainMenu"));
    frames(1);
    EXPECT_TRUE(shown("BackLoading"));
    int f = framesTo("MainMenu", 200);
    // The window is centred on 90 frames, which is 1.5 s at 60 frames a second.
    EXPECT_GE(f, 85);
    EXPECT_LE(f, 95);
}

// The grids' covers from the three keys, raised to the career's open levels when the screen starts.
TEST_F(ClassicMenu, TheGridsOpenAsTheCareerOpens) {
    struct Case {
        const char* what;
        int levelsUnlocked;  // -1: missing
        int unLockDay;  // -1: missing
        int wantDay, wantOther;  // open levels after the start
    };
    // LevelsUnlocked opens one level more than its value, up to ten: 4 opens 5, and 10 stays at
    // 10. A missing key counts like 0 and opens level 1. A grid's key is raised but not lowered:
    // with 2 stored the career opens 3, so the day grid keeps its 8 while the other two rise to 3.
    const Case cases[] = {
        {"fresh installation", -1, -1, 1, 1},
        {"career level 5 open", 4, -1, 5, 5},
        {"the day key already past the career", 2, 8, 8, 3},
        {"every career level done", 10, -1, 10, 10},
    };
    const char* grids[] = {"DayPanal", "NightPanal", "SnowPanal"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store->deleteAll();
        if (c.levelsUnlocked >= 0) store->setInt(Key::LevelsUnlocked.name, c.levelsUnlocked);
        if (c.unLockDay >= 0) store->setInt(Key::un_lock.name, c.unLockDay);
        open();
        // The start writes the raised counts back to the store, even on a fresh installation where
        // none of the three keys existed.
        EXPECT_EQ(store->getInt(Key::un_lock.name), c.wantDay);
        EXPECT_EQ(store->getInt(Key::un_lock_Night.name), c.wantOther);
        EXPECT_EQ(store->getInt(Key::un_lock_Snow.name), c.wantOther);
        // Covers are checked from Lock2 on, because level 1 is open in every row.
        for (int g = 0; g < 3; ++g)
            for (int k = 2; k <= 10; ++k) {
                int open = g == 0 ? c.wantDay : c.wantOther;
                Object* cover = findByPath(std::string("Canvas/") + grids[g] + "/Lock" + std::to_string(k));
                ASSERT_NE(cover, nullptr);
                // The cover's own flag is read, since the grids are closed at this point and
                // nothing inside them is active in the hierarchy. With 8 levels open, Lock8 is off
                // and Lock9 is on.
                EXPECT_EQ(cover->activeSelf(), k > open) << grids[g] << " level " << k;
            }
    }
}

// The key levelnext is a message from the stage to the next menu start. Values 2, 3 and 4 name a
// grid and are set back to 0 once used, so the grid does not open again at a later start. Value 5
// names none and stays in the store.
TEST_F(ClassicMenu, AStageLeftThroughItsBarReopensItsGrid) {
    struct Case {
        int levelnext;
        const char* grid;  // null: the play panel stays
        const char* garageBack;
        int after;
    };
    const Case cases[] = {{2, "Canvas/DayPanal", "Canvas/Garage/BackDay", 0},
                          {3, "Canvas/NightPanal", "Canvas/Garage/BackNight", 0},
                          {4, "Canvas/SnowPanal", "Canvas/Garage/BackSnow", 0},
                          {5, nullptr, nullptr, 5},
                          {0, nullptr, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelnext);
        store->deleteAll();
        // Has to be stored before open(), because the menu acts on it while starting.
        store->setInt(Key::levelnext.name, c.levelnext);
        open();
        EXPECT_EQ(store->getInt(Key::levelnext.name), c.after);
        if (c.grid) {
            EXPECT_TRUE(findByPath(c.grid)->activeSelf());
            // The button's own flag is checked, so the result does not depend on whether the
            // garage around it is open. It is prepared here for the player who goes on from the
            // reopened grid.
            EXPECT_TRUE(findByPath(c.garageBack)->activeSelf());
            EXPECT_FALSE(shown("Canvas/LevelPanal"));
        } else {
            EXPECT_TRUE(shown("Canvas/PlayPanel"));
            EXPECT_FALSE(shown("Canvas/DayPanal") || shown("Canvas/NightPanal") || shown("Canvas/SnowPanal"));
        }
    }
}

// The methods are called directly, which also reaches level 7 of the snow although its cover is
// still closed on an empty store. Both calls run in one scene, so the second must also undo the
// first one's camera.
TEST_F(ClassicMenu, LevelOneOfTheDayKeepsTheFirstCameraAndEveryOtherTakesTheSecond) {
    open();
    auto* ls = findObjectOfType<LevelSelect>();
    ASSERT_NE(ls, nullptr);
    ls->level_1();
    EXPECT_TRUE(shown("Cam"));
    EXPECT_FALSE(shown("Cam_1"));
    ls->Snowlevel_7();
    EXPECT_FALSE(shown("Cam"));
    EXPECT_TRUE(shown("Cam_1"));
    EXPECT_EQ(store->getInt(Key::level.name), 7);
    EXPECT_EQ(findByPath("Loading/BarLoader")->getComponent<PlayLoadingBar>()->stageno, 3);
}

// The level select on a screen of its own (no classic menu owning the Back key).
class LevelSelectAlone : public test::EngineFixture {};

TEST_F(LevelSelectAlone, BackClosesTheOpenGridAndShowsTheEnvironmentPanel) {
    // Starts with the night grid open and the environment panel closed. The names after the @
    // signs tie the component's fields to the objects above it.
    build(R"({"objects": [
        {"name": "Levels", "active": false},
        {"name": "Back", "active": true},
        {"name": "BackStage", "active": false},
        {"name": "Day", "active": false},
        {"name": "Night", "active": true},
        {"name": "Snow", "active": false},
        {"name": "Select", "components": [{"type": "LevelSelect", "Levelpanal": "@Levels", "btn_back": "@Back",
            "btn_back_stage": "@BackStage", "DayPanal": "@Day", "NightPanal": "@Night", "SnowPanal": "@Snow"}]}
    ]})");
    frames(2);
    hold(Control::Back, true);
    frames(1);
    hold(Control::Back, false);
    frames(1);
    EXPECT_FALSE(findByPath("Night")->activeSelf());
    EXPECT_TRUE(findByPath("Levels")->activeSelf());
    EXPECT_FALSE(findByPath("Back")->activeSelf());
    EXPECT_TRUE(findByPath("BackStage")->activeSelf());
    // With no grid open, Back leaves the panels as they are.
    findByPath("Back")->setActive(true);
    // Back was switched on by hand just before this second press. Had the key done its closing
    // work again, Back would be off, as it was after the first press.
    hold(Control::Back, true);
    frames(1);
    EXPECT_TRUE(findByPath("Back")->activeSelf());
}

class TruckShop : public ClassicMenu {
  protected:
    // The store must be filled before this call, as the totals are put on the labels when the shop
    // opens. The shop pointer is fetched anew each time because open() loads the scene again.
    void openShop() {
        open();
        ASSERT_TRUE(tap("Canvas/PlayPanel/Shop"));
        frames(1);
        shop = findObjectOfType<truck_selection>();
        ASSERT_NE(shop, nullptr);
    }
    // Steps right to truck `index` by the arrow.
    void browseTo(int index) {
        // Steps to the right only; an index at or below the current one does nothing. When a tap
        // fails, ASSERT returns from the helper, so the loop cannot run on for ever.
        while (shop->i < index) {
            ASSERT_TRUE(tap("Canvas/Garage/Next"));
            frames(1);
        }
    }
    truck_selection* shop = nullptr;
};

TEST_F(TruckShop, OpensOnTheFreeTruckWithTheTotals) {
    store->setInt(Key::totalScore.name, 1234);
    store->setInt(Key::totalCash.name, 56);
    store->setFloat(Key::totaltime.name, 12.5f);
    store->setFloat(Key::totaldistance.name, 3.0f);
    openShop();
    EXPECT_EQ(shop->i, 0);
    EXPECT_TRUE(shown("Canvas/Garage/Trucks/Truck0"));
    EXPECT_TRUE(shown("Canvas/Garage/Infos/Info0"));
    EXPECT_FALSE(shown("Canvas/Garage/Prev"));
    EXPECT_TRUE(shown("Canvas/Garage/Next"));
    // The free truck has a single space for a price, not an empty text.
    EXPECT_EQ(findByPath("Canvas/Garage/Price")->getComponent<Text>()->text, " ");
    EXPECT_EQ(findByPath("Canvas/Garage/Totals/Score")->getComponent<Text>()->text, "1234");
    EXPECT_EQ(findByPath("Canvas/Garage/Totals/Cash")->getComponent<Text>()->text, "56");
    // The fractional totals are written without trailing zeros: 12.5 stays 12.5 and 3.0 becomes 3.
    EXPECT_EQ(findByPath("Canvas/Garage/Totals/Time")->getComponent<Text>()->text, "12.5");
    EXPECT_EQ(findByPath("Canvas/Garage/Totals/Distance")->getComponent<Text>()->text, "3");
    ASSERT_TRUE(tap("Canvas/Garage/Back"));
    frames(1);
    EXPECT_TRUE(shown("Canvas/PlayPanel"));
}

// Each truck's label names the score its Buy button charges, the sixth one too; one point short
// buys nothing.
TEST_F(TruckShop, EachLabelShowsWhatItsTruckCharges) {
    // The index is the truck number, so entry 0 is a filler for the free truck. Trucks 1 and 5
    // share the garage's common label, while 2, 3 and 4 have one on their own info panel.
    const char* labels[] = {"",
                            "Canvas/Garage/Price",
                            "Canvas/Garage/Infos/Info2/Price",
                            "Canvas/Garage/Infos/Info3/Price",
                            "Canvas/Garage/Infos/Info4/Price",
                            "Canvas/Garage/Price"};
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        store->deleteAll();
        openShop();
        browseTo(k);
        frames(1);
        const std::string label = findByPath(labels[k])->getComponent<Text>()->text;
        // rfind with position 0 tests for a prefix. The six characters of "Price:" are then cut
        // off, so "Price:50000" gives 50000.
        ASSERT_EQ(label.rfind("Price:", 0), 0u) << label;
        const int price = std::stoi(label.substr(6));
        const std::string buy = "Canvas/Garage/Infos/Info" + std::to_string(k) + "/Buy";
        // Changed while the shop is already open, so Buy has to work from the stored score and not
        // from the total it showed on opening.
        store->setInt(Key::totalScore.name, price - 1);
        ASSERT_TRUE(tap(buy));
        EXPECT_EQ(store->getInt(Key::totalScore.name), price - 1);
        // A refused purchase must not even create the truck's key.
        EXPECT_FALSE(store->hasKey(Key::truck.at(k)->name));
        store->setInt(Key::totalScore.name, price);
        ASSERT_TRUE(tap(buy));
        frames(1);
        EXPECT_EQ(store->getInt(Key::totalScore.name), 0) << "charged exactly the label's price";
        EXPECT_EQ(store->getInt(Key::truck.at(k)->name), 1);
        EXPECT_FALSE(shown(buy));
        EXPECT_EQ(findByPath("Canvas/Garage/Totals/Score")->getComponent<Text>()->text, "0");
    }
    // The loop compares each label with its own charge and would accept any matching pair. This
    // line pins one price as a number.
    EXPECT_EQ(truck_selection::priceLabel(5), "Price:50000");
}

// Exactly the price is enough: 25000 less 25000 leaves 0, and the purchase still goes through.
TEST_F(TruckShop, TheThirdTruckAtItsPriceLeavesNothingAndHidesItsSeller) {
    store->setInt(Key::totalScore.name, 25000);
    openShop();
    browseTo(3);
    ASSERT_TRUE(tap("Canvas/Garage/Infos/Info3/Buy"));
    frames(1);
    EXPECT_EQ(store->getInt(Key::totalScore.name), 0);
    EXPECT_FALSE(findByPath("Canvas/Garage/Infos/Info3/Buy")->activeSelf());
    EXPECT_FALSE(findByPath("Canvas/Garage/Infos/Info3/Money")->activeSelf());
    // Owned before the next visit: hidden from the start.
    openShop();
    EXPECT_FALSE(findByPath("Canvas/Garage/Infos/Info3/Buy")->activeSelf());
    // Truck 2 is not the one on display, so its button's own flag is read. Ownership is kept per
    // truck, and buying the third leaves this one for sale.
    EXPECT_TRUE(findByPath("Canvas/Garage/Infos/Info2/Buy")->activeSelf());
}

TEST_F(TruckShop, TheArrowsStopAtBothEndsAndChoosingStoresTheTruckAndModel) {
    openShop();
    browseTo(5);
    EXPECT_TRUE(shown("Canvas/Garage/Trucks/Truck5"));
    EXPECT_FALSE(findByPath("Canvas/Garage/Trucks/Truck4")->activeSelf());
    EXPECT_FALSE(shown("Canvas/Garage/Next"));
    shop->nextTruck();  // past the end by code: nothing moves
    EXPECT_EQ(shop->i, 5);
    ASSERT_TRUE(tap("Canvas/Garage/Infos/Info5/Choose"));
    // One choice is stored under two keys, and both must hold the same number.
    EXPECT_EQ(store->getInt(Key::truckSelected.name), 5);
    EXPECT_EQ(store->getInt(Key::car.name), 5);
    // Prev is hidden at truck 0, so the loop has to stop there; one more tap would fail.
    while (shop->i > 0) {
        ASSERT_TRUE(tap("Canvas/Garage/Prev"));
        frames(1);
    }
    EXPECT_TRUE(shown("Canvas/Garage/Trucks/Truck0"));
    EXPECT_FALSE(shown("Canvas/Garage/Prev"));
}
