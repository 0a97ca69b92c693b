// The garage's vehicles, the lock icons, the drop-down panels and the stage's vehicle selector.
#include <gtest/gtest.h>

#include "core/SaveKeys.h"
#include "economy/My_Garage.h"
#include "menus/carLocks.h"
#include "menus/dropdown.h"
#include "menus/menu_scene.h"
#include "menus/playerSelector.h"

using namespace zv;

// Checks that the garage, its lock icons and the stage agree with the numbers in the store. The
// menu cases write keys, open the menu, tap, and then compare stored values with the objects that
// are active; toGarage() walks there through the pages before it. Keys that the menu reads at its
// start have to be written before openMenu(). The stage cases skip the menu: they store a truck, a
// level and an environment, load the stage and look at what it shows.
class Garage : public test::MenuScene {
  protected:
    void SetUp() override {
        MenuScene::SetUp();
        store->setInt(Key::FT.name, 1);
    }
    void toGarage() {
        openMenu();
        ASSERT_TRUE(tap("Canvas/RightBar/Play"));
        // The first Next leaves the mode and environment page, the second the level page; both
        // keep the choices the menu started with.
        ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
        ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
        rest();
    }
    My_Garage* garage() { return findObjectOfType<My_Garage>(); }
    static bool on(const std::string& path) { return findByPath(path)->activeSelf(); }
};

TEST_F(Garage, TheFirstStartSeedsTheCashOnceAndALaterStartLeavesEvenAnEmptyWalletAlone) {
    // Both values differ from what the seed writes, so the overwriting can be seen: 2 becomes 0
    // and 777 becomes 500.
    store->setInt(Key::SelectedPlayerCarIndex.name, 2);
    store->setInt(Key::Cash.name, 777);
    openMenu();
    EXPECT_EQ(store->getInt(Key::Cash.name), 500);
    EXPECT_EQ(store->getInt(Key::firsttimesync.name), 1);
    EXPECT_EQ(store->getInt(Key::SelectedPlayerCarIndex.name), 0);
    EXPECT_EQ(garage()->selected_car_index, 0);
    // The wallet is emptied but firsttimesync stays 1, and the menu is built again on the same
    // store. The 0 survives, so the stored mark decides about seeding and not the balance.
    store->setInt(Key::Cash.name, 0);
    scenes.reset();
    openMenu();
    EXPECT_EQ(store->getInt(Key::Cash.name), 0);
}

TEST_F(Garage, TheArrowsStepThroughTheTrucksStoringEachAndHideAtTheEnds) {
    store->setInt(Key::firsttimesync.name, 1);
    toGarage();
    const std::string prev = "Canvas/GarageArrows/Prev", next = "Canvas/GarageArrows/Next";
    EXPECT_FALSE(on(prev));
    EXPECT_TRUE(on(next));
    // The four trucks are numbered 0 to 3 and the walk starts at 0, so three taps reach the end.
    // On the last pass i < 3 is false and the Next arrow must be gone.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(tap(next));
        frames(1);
        EXPECT_EQ(store->getInt(Key::SelectedPlayerCarIndex.name), i);
        // All four are checked after each step, so a truck left visible from the step before fails
        // too: at i = 2 just Truck2, Plate2, Info2 and the mark of Vehicle2 may be on.
        for (int v = 0; v < 4; ++v) {
            std::string n = std::to_string(v);
            EXPECT_EQ(on("Garage/Cars/Truck" + n), v == i) << i << " " << v;
            EXPECT_EQ(on("Garage/Cars/Plate" + n), v == i);
            EXPECT_EQ(on("Canvas/GarageSpecs/Info" + n), v == i);
            EXPECT_EQ(on("Canvas/GarageVehicles/Vehicle" + n + "/Mark"), v == i);
        }
        EXPECT_TRUE(on(prev));
        EXPECT_EQ(on(next), i < 3);
    }
    EXPECT_EQ(test::reachable(next), nullptr) << "the hidden arrow is the only guard of the end";
    ASSERT_TRUE(tap(prev));
    frames(1);
    EXPECT_EQ(store->getInt(Key::SelectedPlayerCarIndex.name), 2);
    EXPECT_TRUE(on(next));
}

TEST_F(Garage, TheVehicleButtonsSelectDirectlyWithoutAskingWhoOwnsWhat) {
    store->setInt(Key::firsttimesync.name, 1);
    toGarage();
    // No purchase key was stored for this truck, and it is still selected; ownership plays no part
    // at this point.
    ASSERT_TRUE(tap("Canvas/GarageVehicles/Vehicle3"));
    EXPECT_EQ(store->getInt(Key::SelectedPlayerCarIndex.name), 3);
    EXPECT_EQ(garage()->selected_car_index, 3);
    EXPECT_TRUE(on("Garage/Cars/Truck3"));
    EXPECT_FALSE(on("Garage/Cars/Truck0"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Back"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Back"));
    EXPECT_EQ(store->getInt(Key::SelectedPlayerCarIndex.name), 3) << "leaving the garage keeps the choice";
}

TEST_F(Garage, LockIconsFollowEachVehiclesOwnPurchaseKey) {
    struct Case {
        int bought;  // 0: none
        bool shown[4];
    };
    // shown is indexed by vehicle number. With bought = 2, the key of vehicle 2 is set to 1, so
    // its lock goes while 1 and 3 keep theirs; vehicle 0 has no lock in any row.
    for (const Case& c : {Case{0, {false, true, true, true}}, Case{2, {false, true, false, true}},
                          Case{3, {false, true, true, false}}}) {
        // The running menu goes before the store is emptied, so it cannot work on the erased keys.
        // deleteAll also removes what SetUp stored, so FT has to be written again.
        scenes.reset();
        store->deleteAll();
        store->setInt(Key::FT.name, 1);
        if (c.bought) store->setInt(Key::CarsUnlockedN.at(c.bought)->name, 1);
        openMenu();
        for (int n = 1; n <= 3; ++n)
            EXPECT_TRUE(store->hasKey(Key::CarsUnlockedN.at(n)->name));
        for (int v = 0; v < 4; ++v) {
            std::string n = std::to_string(v);
            EXPECT_EQ(on("Canvas/GarageVehicles/Vehicle" + n + "/Lock"), c.shown[v]) << c.bought << " " << v;
            if (v == 0) continue;  // the second set's entry 0 is never touched
            EXPECT_EQ(on("Canvas/GarageSpecs/Info" + n + "/Locked"), c.shown[v]) << c.bought << " " << v;
        }
    }
}

TEST_F(Garage, TheDropDownsShareOneOpenFlag) {
    openMenu();
    auto* d = findObjectOfType<dropdown>();
    const char* a1 = "Canvas/BottomBar/HowToDrivePanel";
    const char* a2 = "Canvas/BottomBar/ModesPanel";
    ASSERT_TRUE(tap("Canvas/BottomBar/HowToDrive"));
    rest();
    EXPECT_TRUE(shown(a1));
    ASSERT_TRUE(tap("Canvas/BottomBar/HowToDrive"));
    rest();
    EXPECT_FALSE(shown(a1));
    // This tap turns the shared flag on and brings the first panel in. The Modes tap finds the
    // flag on, turns it off and sends out its own panel, so the first one stays. With the flag off
    // again, the last Modes tap opens the second panel.
    ASSERT_TRUE(tap("Canvas/BottomBar/HowToDrive"));
    ASSERT_TRUE(tap("Canvas/BottomBar/Modes"));
    rest();
    EXPECT_TRUE(shown(a1)) << "the second toggle took its own panel out, which was not in";
    EXPECT_FALSE(shown(a2));
    EXPECT_FALSE(d->m_BottomLeft_IsOn);
    ASSERT_TRUE(tap("Canvas/BottomBar/Modes"));
    rest();
    EXPECT_TRUE(shown(a2));
}

// --- The stage's selector -----------------------------------------------------------------------------

struct SelectorCase {
    // The first three numbers go into the store; the next line holds what the stage must show for
    // them, with variant 1 for Special and 0 for Standard.
    int car, level, env;
    int carShown, envShown, variant;
};
class StageSelection : public test::EngineFixture, public ::testing::WithParamInterface<SelectorCase> {};

TEST_P(StageSelection, ShowsTheChosenTruckEnvironmentAndVariantAndEntryZeroForNumbersItLacks) {
    const SelectorCase& c = GetParam();
    // All three choices are stored before the scene is loaded, because the stage takes them from
    // the store as it starts.
    store->setInt(Key::SelectedPlayerCarIndex.name, c.car);
    store->setInt(Key::selectedLevel.name, c.level);
    store->setInt(Key::SelectedEnv.name, c.env);
    loadGameScene("Stage_1");
    frames(1);
    auto* sel = findObjectOfType<playerSelector>();
    // The selector keeps the number as stored, even one it has no object for: with 7 stored,
    // current_car is 7 while Truck0 is shown.
    EXPECT_EQ(sel->current_car, c.car);
    EXPECT_EQ(sel->current_env, c.env);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(findByPath("player/Truck" + std::to_string(i))->activeSelf(), i == c.carShown) << i;
    const char* envs[] = {"Selection/Day", "Selection/Night", "Selection/Snow", "Selection/Dusk",
                          "Selection/Beach"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(findByPath(envs[i])->activeSelf(), i == c.envShown) << envs[i];
    // The shown environment lights the stage (by its time of day): the one Environment enabled.
    Environment* lit = Environment::active();
    ASSERT_NE(lit, nullptr);
    Transform* t = &lit->transform();
    // Climbs from the active Environment through its parents until it meets the root of the
    // expected one. Running out of parents leaves t null, which means that something outside that
    // root lights the stage.
    while (t && &t->object() != findByPath(envs[c.envShown]))
        t = t->parent();
    EXPECT_NE(t, nullptr) << lit->object().name() << " lights the stage";
    std::vector<Environment*> all;
    // Environment::active() returns a single one, so a second enabled Environment would go
    // unnoticed without this count.
    for (Object* o : engine->objects())
        if (auto* e = o->getComponent<Environment>(); e && e->isActiveAndEnabled()) all.push_back(e);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(findByPath("Selection/Variants/Special")->activeSelf(), c.variant == 1);
    EXPECT_EQ(findByPath("Selection/Variants/SpecialCones")->activeSelf(), c.variant == 1);
    EXPECT_EQ(findByPath("Selection/Variants/Standard")->activeSelf(), c.variant == 0);
    EXPECT_EQ(findByPath("Selection/Variants/StandardCones")->activeSelf(), c.variant == 0);
}

// Levels 3, 5, 8 and 10 give the special variant in these rows, the others the standard one. In
// the last row truck 7 and environment -1 both fall back to entry 0, so a number below the range
// is treated like one above it.
INSTANTIATE_TEST_SUITE_P(Table, StageSelection,
                         ::testing::Values(SelectorCase{0, 1, 0, 0, 0, 0}, SelectorCase{1, 3, 1, 1, 1, 1},
                                           SelectorCase{2, 8, 2, 2, 2, 1}, SelectorCase{3, 9, 3, 3, 3, 0},
                                           SelectorCase{3, 5, 0, 3, 0, 1}, SelectorCase{0, 10, 1, 0, 1, 1},
                                           SelectorCase{0, 0, 0, 0, 0, 0}, SelectorCase{2, 6, 4, 2, 4, 0},
                                           // Unlock All opens ten environments; this stage has five.
                                           SelectorCase{1, 2, 9, 1, 0, 0}, SelectorCase{7, 4, -1, 0, 0, 0}));
