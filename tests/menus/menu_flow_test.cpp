// The main menu's flow: its start, the garage flow from the main screen to the loading screen and
// back, the vehicle gate and purchase, the highway intro, the Play flow, the Back key and the return
// from a finished level.
#include <gtest/gtest.h>

#include <vector>

#include "core/SaveKeys.h"
#include "economy/My_Garage.h"
#include "gameplay/UI_Controller.h"
#include "menus/LocksController.h"
#include "menus/My_Game_Controller.h"
#include "menus/checker.h"
#include "menus/menu_scene.h"
#include "platform/render/visuals.h"

using namespace zv;

namespace {
// findByPath also returns inactive objects, so this still reads the lens while the camera is off.
// The result is dereferenced unchecked, so the menu scene has to be loaded first.
float fieldOfView() {
    return findByPath("Main Camera")->getComponent<Camera>()->fieldOfView;
}
}  // namespace

class MenuStart : public test::MenuScene {};

TEST_F(MenuStart, AFreshInstallStoresItsFirstRunValuesAndShowsThePrivacyNoticeWithInputGatedForThreeFrames) {
    // false leaves out the 30 settling frames. Only one frame has run when this returns, so the
    // loop below still finds the input gate closed.
    openMenu(false);
    EXPECT_EQ(store->getInt(Key::FT.name), 1);
    EXPECT_TRUE(shown("Canvas/PrivacyNotice"));
    EXPECT_EQ(store->getInt(Key::FreeRide.name), 0);
    EXPECT_EQ(store->getInt(Key::main1.name), 0);
    EXPECT_FLOAT_EQ(store->getFloat(Key::musicvolume.name), 1.0f);
    EXPECT_EQ(store->getInt(Key::Cash.name), 500) << "the garage's starting cash";
    EXPECT_EQ(store->getInt(Key::firsttimesync.name), 1);
    EXPECT_EQ(store->getInt(Key::SelectedPlayerCarIndex.name), 0);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(store->hasKey(Key::CarsUnlockedN.at(n)->name));
    auto* canvas = findByPath("Canvas")->getComponent<Canvas>();
    // The check comes before the frame: pass 1 looks at the state after openMenu's single frame,
    // pass 3 after the third, and the frame run by pass 3 is the fourth, the one that opens the
    // gate.
    for (int f = 1; f <= 3; ++f) {
        EXPECT_FALSE(canvas->inputEnabled) << "after frame " << f;
        frames(1);
    }
    EXPECT_TRUE(canvas->inputEnabled) << "after frame 4";
    ASSERT_TRUE(tap("Canvas/PrivacyNotice/Ok"));
    rest();
    EXPECT_FALSE(shown("Canvas/PrivacyNotice"));
    EXPECT_TRUE(tap("Canvas/RightBar/Play"));
}

TEST_F(MenuStart, ALaterStartLeavesTheNoticeDownAndNoButtonReactsBeforeTheGateOpens) {
    store->setInt(Key::FT.name, 1);
    openMenu(false);
    EXPECT_FALSE(shown("Canvas/PrivacyNotice"));
    EXPECT_EQ(test::reachable("Canvas/RightBar/Play"), nullptr);
}

struct StoredVehicle {
    int stored, shown;
};
class MenuStartVehicle : public test::MenuScene, public ::testing::WithParamInterface<StoredVehicle> {};

TEST_P(MenuStartVehicle, TheGarageShowsTheStoredVehicleAndVehicleThreeFallsBackToZero) {
    store->setInt(Key::FT.name, 1);
    // A fresh start leaves this key at 1 and the selected index at 0. With the key already at 1
    // the menu starts as on a later run, and the stored index under test reaches the garage.
    store->setInt(Key::firsttimesync.name, 1);
    store->setInt(Key::SelectedPlayerCarIndex.name, GetParam().stored);
    openMenu();
    auto* g = findObjectOfType<My_Garage>();
    EXPECT_EQ(g->selected_car_index, GetParam().shown);
    EXPECT_EQ(store->getInt(Key::SelectedPlayerCarIndex.name), GetParam().shown);
    // Exactly one truck may be switched on. activeSelf reads the truck's own flag, so the result
    // does not depend on a hidden parent.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(findByPath("Garage/Cars/Truck" + std::to_string(i))->activeSelf(), i == GetParam().shown)
            << i;
}

// Index 3 falls back although a fourth truck exists in the scene; 7 stands for an index with no
// truck at all. Both must end as 0 in the garage and in the store.
INSTANTIATE_TEST_SUITE_P(Table, MenuStartVehicle,
                         ::testing::Values(StoredVehicle{0, 0}, StoredVehicle{1, 1}, StoredVehicle{2, 2},
                                           StoredVehicle{3, 0}, StoredVehicle{7, 0}));

// --- The garage flow -------------------------------------------------------------------------------

struct ModeCase {
    int mode;
    const char* levelOrTrack;
};
class GarageFlow : public test::MenuScene, public ::testing::WithParamInterface<ModeCase> {
  protected:
    void SetUp() override {
        MenuScene::SetUp();
        store->setInt(Key::FT.name, 1);
        store->setInt(Key::Modelock1.name, 1);
        store->setInt(Key::Modelock2.name, 1);
    }
};

// Follows my_count through the flow: Play makes it 1, Next 2 and then 3, Back returns it to 2, and
// two more Nexts make it 4, where the loading screen takes over. The visible panels are checked
// along with the count.
TEST_P(GarageFlow, NextWalksToTheGarageAndBackReturnsStepByStep) {
    const ModeCase& c = GetParam();
    // Listed in the order of the mode numbers 0, 1, 2, as c.mode picks the entry.
    const char* modeButtons[] = {"ModeCareer", "ModeInfinite", "ModeFree"};
    openMenu();
    ASSERT_TRUE(tap("Canvas/RightBar/Play"));
    EXPECT_EQ(mc->my_count, 1);
    // The count changes with the tap, but panels take frames to move; shown() stays true for an
    // outgoing panel until it arrives, so the visibility checks need this wait.
    rest();
    EXPECT_TRUE(shown("Canvas/ModeAndEnvironment"));
    EXPECT_FALSE(shown("Canvas/RightBar"));
    ASSERT_TRUE(tap(std::string("Canvas/ModeAndEnvironment/") + modeButtons[c.mode]));
    EXPECT_EQ(store->getInt(Key::selectedMode.name), c.mode);
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    rest();
    EXPECT_EQ(mc->my_count, 2);
    EXPECT_TRUE(shown(c.levelOrTrack));
    EXPECT_FALSE(shown("Canvas/ModeAndEnvironment"));
    EXPECT_FALSE(shown("Garage/Cars"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    rest();
    EXPECT_EQ(mc->my_count, 3);
    EXPECT_TRUE(shown("Garage/Cars"));
    EXPECT_TRUE(shown("Canvas/GarageVehicles"));
    EXPECT_TRUE(shown("Canvas/GarageArrows"));
    EXPECT_FALSE(shown(c.levelOrTrack));
    EXPECT_FLOAT_EQ(fieldOfView(), 26);
    ASSERT_TRUE(tap("Canvas/FlowBar/Back"));
    rest();
    EXPECT_EQ(mc->my_count, 2);
    EXPECT_TRUE(shown(c.levelOrTrack));
    EXPECT_FALSE(shown("Garage/Cars"));
    EXPECT_FALSE(shown("Canvas/GarageVehicles"));
    EXPECT_FLOAT_EQ(fieldOfView(), 34);
    // No rest is needed between the two: tap runs frames by itself until the button can be
    // pressed.
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    EXPECT_EQ(mc->my_count, 4);
    frames(2);
    EXPECT_TRUE(shown("Loading")) << "the loading screen comes on the next frame";
    EXPECT_EQ(store->getInt(Key::option.name), 1);
    // Called directly and not tapped, so that the methods' own guard is tested and not merely the
    // routing that keeps taps away.
    mc->GarrageButton1();
    mc->backgarrage();
    EXPECT_EQ(mc->my_count, 4) << "both do nothing once the loading screen is on";
    frames(125);
    EXPECT_EQ(scenes->activeName(), "Stage_1");
}

INSTANTIATE_TEST_SUITE_P(Modes, GarageFlow,
                         ::testing::Values(ModeCase{0, "Canvas/CareerLevels"},
                                           ModeCase{1, "Canvas/TrackScreen"},
                                           ModeCase{2, "Canvas/TrackScreen"}));

TEST_F(GarageFlow, BackFromTheFirstStepRestoresTheMainScreenAndAnUnknownModeStopsAtIt) {
    openMenu();
    ASSERT_TRUE(tap("Canvas/RightBar/Play"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Back"));
    rest();
    EXPECT_EQ(mc->my_count, 0);
    EXPECT_TRUE(shown("Canvas/RightBar"));
    EXPECT_TRUE(shown("Canvas/BottomBar"));
    EXPECT_FALSE(shown("Canvas/ModeAndEnvironment"));
    EXPECT_FALSE(shown("Canvas/FlowBar"));
    // No mode button is tapped after this, so the stored 5 is what Next finds. The count stays at
    // 1 instead of going to 2.
    store->setInt(Key::selectedMode.name, 5);
    ASSERT_TRUE(tap("Canvas/RightBar/Play"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    rest();
    EXPECT_EQ(mc->my_count, 1) << "a mode other than 0, 1 or 2 goes no further";
    EXPECT_TRUE(shown("Canvas/ModeAndEnvironment"));
}

// Here the garage is open at count 1, whereas the walk through Next reaches it at 3. The count
// tells how many steps were taken, not which screen is up.
TEST_F(GarageFlow, TheDirectGarageButtonOpensTheGarageBarsAndCountsAStep) {
    openMenu();
    mc->GarrageButton();
    rest();
    EXPECT_EQ(mc->my_count, 1);
    EXPECT_FALSE(shown("Canvas/RightBar"));
    EXPECT_TRUE(shown("Canvas/GarageArrows"));
    EXPECT_TRUE(shown("Canvas/GarageSpecs"));
    EXPECT_FLOAT_EQ(fieldOfView(), 26);
}

// --- The vehicle gate and the purchase ------------------------------------------------------------

struct GateCase {
    int vehicle;
    std::vector<int> bought;
    bool locked;
    int carsUnlocked;  // the highest bought index, as the gate keeps it
};
class VehicleGate : public test::MenuScene, public ::testing::WithParamInterface<GateCase> {};

// The text's gate trusts the highest bought index; the sound one checks the chosen vehicle's own key.
TEST_P(VehicleGate, TheChosenVehiclesOwnKeyDecidesBetweenThePurchaseBarAndTheLoading) {
    const GateCase& c = GetParam();
    store->setInt(Key::FT.name, 1);
    for (int n : c.bought)
        store->setInt(Key::CarsUnlockedN.at(n)->name, 1);
    openMenu();
    ASSERT_TRUE(tap("Canvas/RightBar/Play"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    ASSERT_TRUE(tap("Canvas/GarageVehicles/Vehicle" + std::to_string(c.vehicle)));
    EXPECT_EQ(store->getInt(Key::SelectedPlayerCarIndex.name), c.vehicle);
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    rest();
    EXPECT_EQ(shown("Canvas/PurchaseBar"), c.locked);
    EXPECT_EQ(mc->my_count, c.locked ? 3 : 4);
    EXPECT_EQ(shown("Loading"), !c.locked);
    // This is the highest bought index and not a count: with 1 and 3 bought it is 3, yet vehicle 2
    // stays locked because its own key is missing.
    EXPECT_EQ(store->getInt(Key::CarsUnlocked.name), c.carsUnlocked);
    if (!c.locked) {
        EXPECT_EQ(store->getInt(Key::SelectedPlayerCarIndex.name), c.vehicle);
    }
}

// The rows {2, {1, 3}} and {1, {3}} matter most: the highest bought index is above the chosen
// vehicle, so a gate that compared the two numbers would let it through, while the vehicle's own
// key says locked.
INSTANTIATE_TEST_SUITE_P(Table, VehicleGate,
                         ::testing::Values(GateCase{0, {}, false, 0}, GateCase{1, {}, true, 0},
                                           GateCase{2, {1}, true, 1}, GateCase{2, {1, 3}, true, 3},
                                           GateCase{1, {3}, true, 3}, GateCase{2, {2}, false, 2},
                                           GateCase{3, {3}, false, 3}, GateCase{1, {1, 2}, false, 2}));

TEST_F(VehicleGate, TheGarageStartButtonChecksTheSameKeyVehicleThreeIncluded) {
    store->setInt(Key::FT.name, 1);
    store->setInt(Key::CarsUnlockedN.at(1)->name, 1);
    store->setInt(Key::CarsUnlockedN.at(2)->name, 1);
    openMenu();
    // Stored only after the menu is open, because a start with index 3 falls back to vehicle 0 and
    // the gate would then have nothing to refuse.
    store->setInt(Key::SelectedPlayerCarIndex.name, 3);
    auto* mgc = findObjectOfType<My_Game_Controller>();
    mc->garragestartbutton();
    rest();
    EXPECT_TRUE(shown("Canvas/PurchaseBar"));
    EXPECT_EQ(mgc->startCount, 0);
    mc->butcar_menu_hide();
    store->setInt(Key::SelectedPlayerCarIndex.name, 2);
    mc->garragestartbutton();
    EXPECT_EQ(mgc->startCount, 1);
}

struct PurchaseCase {
    int vehicle, cash;
    bool bought;
    int cashAfter;
};
class VehiclePurchase : public test::MenuScene, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(VehiclePurchase, PaysThePriceOfTheChosenVehicleOrShowsTheNotEnoughCashDialog) {
    const PurchaseCase& c = GetParam();
    store->setInt(Key::FT.name, 1);
    // With this key at 1 the menu starts as on a later run, and the purchase sees the case's cash
    // instead of the starting 500.
    store->setInt(Key::firsttimesync.name, 1);
    store->setInt(Key::Cash.name, c.cash);
    openMenu();
    ASSERT_TRUE(tap("Canvas/RightBar/Play"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    ASSERT_TRUE(tap("Canvas/GarageVehicles/Vehicle" + std::to_string(c.vehicle)));
    // Two different Buy buttons: the one among the vehicles leads to the purchase bar, and the one
    // in the bar settles the purchase.
    ASSERT_TRUE(tap("Canvas/GarageVehicles/Buy"));
    ASSERT_TRUE(tap("Canvas/PurchaseBar/Buy"));
    rest();
    EXPECT_EQ(store->getInt(Key::Cash.name), c.cashAfter);
    EXPECT_EQ(store->getInt(Key::CarsUnlockedN.at(c.vehicle)->name), c.bought ? 1 : 0);
    std::string n = std::to_string(c.vehicle);
    EXPECT_EQ(shown(("Canvas/GarageVehicles/Vehicle" + n + "/Lock").c_str()), !c.bought);
    EXPECT_EQ(shown(("Canvas/GarageSpecs/Info" + n + "/Locked").c_str()), !c.bought);
    EXPECT_EQ(shown("Canvas/Unlocked"), c.bought);
    EXPECT_EQ(shown("Canvas/NotEnoughCash"), !c.bought);
    EXPECT_EQ(shown("Canvas/PurchaseBar"), !c.bought) << "the bar goes out after a purchase";
    for (int other = 1; other <= 3; ++other)
        if (other != c.vehicle) {
            EXPECT_EQ(store->getInt(Key::CarsUnlockedN.at(other)->name), 0);
        }
}

// The rows sit on both sides of the prices 4000, 10000 and 15000: the exact sum buys and leaves 0,
// one less buys nothing and is kept whole. 12345 for vehicle 2 shows the price being taken off,
// leaving 2345.
INSTANTIATE_TEST_SUITE_P(Table, VehiclePurchase,
                         ::testing::Values(PurchaseCase{1, 4000, true, 0}, PurchaseCase{1, 3999, false, 3999},
                                           PurchaseCase{2, 10000, true, 0},
                                           PurchaseCase{2, 9999, false, 9999},
                                           PurchaseCase{2, 12345, true, 2345},
                                           PurchaseCase{3, 15000, true, 0},
                                           PurchaseCase{3, 14999, false, 14999}));

TEST_F(VehiclePurchase, VehicleZeroAndUnknownIndicesSellNothing) {
    store->setInt(Key::FT.name, 1);
    store->setInt(Key::firsttimesync.name, 1);
    // More than the dearest price of 15000, so a wrong sale could not be hidden by a lack of cash.
    store->setInt(Key::Cash.name, 50000);
    openMenu();
    for (int v : {0, 4, -1}) {
        store->setInt(Key::SelectedPlayerCarIndex.name, v);
        mc->unlock_car();
    }
    rest();
    EXPECT_EQ(store->getInt(Key::Cash.name), 50000);
    EXPECT_FALSE(shown("Canvas/Unlocked"));
    EXPECT_FALSE(shown("Canvas/NotEnoughCash"));
}

// --- Highway runs: track, time of day, intro --------------------------------------------------------

class HighwayIntro : public test::MenuScene {
  protected:
    // An ASSERT in this helper leaves only the helper, not the test that called it; a caller then
    // goes on from whatever screen was reached.
    void toTimeOfDay() {
        store->setInt(Key::FT.name, 1);
        store->setInt(Key::Modelock1.name, 1);
        openMenu();
        ASSERT_TRUE(tap("Canvas/RightBar/Play"));
        ASSERT_TRUE(tap("Canvas/ModeAndEnvironment/ModeInfinite"));
        ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
        ASSERT_TRUE(tap("Canvas/TrackScreen/Highway"));
        rest();
        EXPECT_TRUE(shown("Canvas/TimeOfDay"));
        EXPECT_FALSE(shown("Canvas/TrackScreen"));
        EXPECT_TRUE(mc->op3);
    }
};

TEST_F(HighwayIntro, ATimeOfDayStartsTheIntroTwoSecondsLaterWhoseDriveButtonLoadsThatVariant) {
    struct Case {
        const char* button;
        // `option` is expected twice: in mc->count right after the tap, and in the store once
        // Drive is pressed.
        int morning, sunset, night, option;
    };
    for (const Case& c :
         {Case{"Morning", 1, 0, 0, 1}, Case{"Sunset", 0, 1, 0, 2}, Case{"Night", 0, 0, 1, 3}}) {
        SCOPED_TRACE(c.button);
        toTimeOfDay();
        ASSERT_TRUE(tap(std::string("Canvas/TimeOfDay/") + c.button));
        EXPECT_EQ(store->getInt(Key::morning.name), c.morning);
        EXPECT_EQ(store->getInt(Key::sunset.name), c.sunset);
        EXPECT_EQ(store->getInt(Key::night.name), c.night);
        EXPECT_EQ(mc->count, c.option);
        EXPECT_EQ(test::reachable("Canvas/FlowBar/Next"), nullptr) << "the menu stops listening";
        // The intro is due 120 frames after the tap, 2 s at 60 frames a second: it must be out at
        // 115 and in by 125.
        frames(115);
        EXPECT_FALSE(shown("Intro"));
        frames(10);
        EXPECT_TRUE(shown("Intro"));
        EXPECT_FALSE(shown("Main Camera"));
        EXPECT_EQ(Camera::main(), findByPath("Intro/Set/IntroCam")->getComponent<Camera>());
        // About 175 frames into the intro, just short of the 180 that make 3 s. The tap below may
        // then run at most 20 more, so a late button fails as well as an early one.
        frames(170);
        EXPECT_FALSE(shown("Intro/Canvas/Drive")) << "shown 3 s after the intro starts";
        ASSERT_TRUE(tap("Intro/Canvas/Drive", 20));
        EXPECT_EQ(store->getInt(Key::option.name), c.option);
        frames(2);
        EXPECT_TRUE(shown("Loading"));
        // Each pass opens the menu anew, so the scenes of this one are let go first.
        scenes.reset();
    }
}

TEST_F(HighwayIntro, TheIntroRouteSkipsTheGarageButNeverDrivesAnUnpaidVehicle) {
    store->setInt(Key::SelectedPlayerCarIndex.name, 2);
    store->setInt(Key::firsttimesync.name, 1);
    toTimeOfDay();
    // If the start had already reset the vehicle to 0, the check for 0 after the drive would prove
    // nothing.
    ASSERT_EQ(store->getInt(Key::SelectedPlayerCarIndex.name), 2);
    ASSERT_TRUE(tap("Canvas/TimeOfDay/Night"));
    frames(310);
    ASSERT_TRUE(tap("Intro/Canvas/Drive"));
    frames(2);
    EXPECT_EQ(store->getInt(Key::SelectedPlayerCarIndex.name), 0);
    EXPECT_TRUE(Log::contains("vehicle 2 is not bought, driving vehicle 0"));
}

TEST_F(HighwayIntro, LoadingVariantsTwoAndThreeRefuseUnlessTheirTimeOfDayWasChosenAndTapToContinueLoadsOnce) {
    store->setInt(Key::FT.name, 1);
    openMenu();
    // 7 is none of the values 1 to 3 that the loading calls store, so an unwanted write shows. It
    // is put back before the second TapToContinue for the same reason.
    store->setInt(Key::option.name, 7);
    mc->loadingBar2();
    mc->loadingBar3();
    frames(2);
    EXPECT_EQ(store->getInt(Key::option.name), 7);
    EXPECT_FALSE(shown("Loading"));
    mc->TapToContinue();
    EXPECT_EQ(store->getInt(Key::option.name), 1);
    store->setInt(Key::option.name, 7);
    mc->TapToContinue();
    EXPECT_EQ(store->getInt(Key::option.name), 7) << "the second call in the same scene does nothing";
    frames(2);
    EXPECT_TRUE(shown("Loading"));
}

// --- The Play flow, the panel back button and the Back key -----------------------------------------

class MenuKeys : public test::MenuScene {
  protected:
    void SetUp() override {
        MenuScene::SetUp();
        store->setInt(Key::FT.name, 1);
        openMenu();
    }
    // Takes two frames: one with the key held, and one in which the release is seen and acted on.
    // The state that tests read afterwards is that of the release frame.
    void backKey() {
        hold(Control::Back, true);
        frames(1);
        hold(Control::Back, false);
        frames(1);  // acts on the release
    }
};

TEST_F(MenuKeys, TheBackKeyWithNothingOpenShowsTheExitDialogWhoseNoClosesIt) {
    hold(Control::Back, true);
    frames(3);
    EXPECT_FALSE(shown("Canvas/ExitPanel")) << "not while held";
    hold(Control::Back, false);
    frames(1);
    EXPECT_TRUE(shown("Canvas/ExitPanel"));
    ASSERT_TRUE(tap("Canvas/ExitPanel/No"));
    EXPECT_FALSE(shown("Canvas/ExitPanel"));
}

// Back lowers start_ and sets save to 0, but the next frame raises start_ together with main. A
// second Back therefore finds the flag up again and closes the group instead of asking to exit.
TEST_F(MenuKeys, ThePlayFlowOpensTheStartGroupAndTheBackKeyClosesItAndThenKeepsClosingIt) {
    mc->HideAllGUIs();
    EXPECT_EQ(mc->save, 4);
    EXPECT_FALSE(mc->start_);
    frames(1);
    EXPECT_TRUE(mc->start_) << "the start group comes in on the next frame";
    backKey();
    EXPECT_FALSE(mc->start_);
    EXPECT_EQ(mc->save, 0);
    frames(1);
    EXPECT_TRUE(mc->start_);
    EXPECT_TRUE(mc->main);
    rest();
    EXPECT_TRUE(shown("Canvas/RightBar"));
    backKey();
    EXPECT_FALSE(shown("Canvas/ExitPanel")) << "the sticky start flag closes the group again instead";
}

TEST_F(MenuKeys, TheTimeSelectStepOpensTheModePanelAndTheBackKeyReturnsToTheStartDialog) {
    mc->onclickselecttime();
    EXPECT_EQ(store->getInt(Key::main1.name), 3);
    EXPECT_EQ(mc->save, 2);
    frames(1);
    EXPECT_TRUE(mc->option);
    rest();
    EXPECT_TRUE(shown("Canvas/ModeAndEnvironment"));
    backKey();
    EXPECT_FALSE(mc->option);
    frames(1);
    EXPECT_TRUE(mc->start_) << "the start dialog comes back on the next frame";
    rest();
    EXPECT_FALSE(shown("Canvas/ModeAndEnvironment"));
    mc->onclickselect();
    EXPECT_EQ(store->getInt(Key::main1.name), 3)
        << "nothing writes freeRide, so the free-ride select does nothing";
}

// The same HideAllGUIs that gives save 4 in a fresh menu gives 2 here, because of the time-select
// step and the values set by hand before it; save1 then goes from 1 to 4 one frame later.
TEST_F(MenuKeys, QuickPlayAfterAVariantWasLoadedGoesStraightToTheLoadingScreen) {
    mc->onclickselecttime();
    mc->count = 1;
    mc->save1 = 1;
    store->setInt(Key::option.name, 3);
    mc->HideAllGUIs();
    EXPECT_EQ(mc->save, 2);
    frames(1);
    EXPECT_EQ(mc->save1, 4);
    frames(2);
    EXPECT_TRUE(shown("Loading"));
}

TEST_F(MenuKeys, ThePanelBackButtonClosesTheSubPanelItsFlagNames) {
    // Set by hand so that two levels are open: the first back() clears op3 and closes only the
    // time panel, the second finds no sub-panel flag and lowers start_.
    mc->start_ = true;
    mc->btn_highway_track();
    rest();
    EXPECT_TRUE(shown("Canvas/TimeOfDay"));
    mc->back();
    rest();
    EXPECT_FALSE(shown("Canvas/TimeOfDay"));
    EXPECT_TRUE(shown("Canvas/ModeAndEnvironment"));
    EXPECT_FALSE(mc->op3);
    mc->back();
    EXPECT_FALSE(mc->start_) << "no flag left: the whole start group goes";
    frames(1);
    EXPECT_TRUE(mc->start_) << "and the main bar's return raises it again";
}

TEST_F(MenuKeys, TheInfiniteAndFreeRideButtonsStoreTheirKeysAndTheStaticFlag) {
    mc->btn_Free();
    EXPECT_EQ(store->getInt(Key::FreeRide.name), 1);
    EXPECT_EQ(store->getInt(Key::SelectedModeIndex.name), 0);
    // A static member outlives the menu scene, so the switch back to false by btn_infinite is
    // checked too.
    EXPECT_TRUE(MenuController::free_ride_mode);
    EXPECT_TRUE(mc->op2);
    mc->btn_infinite();
    EXPECT_EQ(store->getInt(Key::FreeRide.name), 0);
    EXPECT_FALSE(MenuController::free_ride_mode);
    rest();
    EXPECT_TRUE(shown("Canvas/TrackScreen"));
}

// startCount runs -1, 0, 1, 2, 3 here. Arriving at 0 does nothing, 1 leaves the main screen, 2
// opens the level list and 3 loads.
TEST_F(MenuKeys, StartBackPairAtZeroThenStartDoesNothingAndTheNextStartOpensTheDialog) {
    auto* mgc = findObjectOfType<My_Game_Controller>();
    mgc->BackButtonHandler();
    EXPECT_EQ(mgc->startCount, -1);
    mgc->StartButtonHandler();
    rest();
    EXPECT_EQ(mgc->startCount, 0);
    EXPECT_TRUE(shown("Canvas/RightBar")) << "nothing happened on that press";
    mgc->StartButtonHandler();
    rest();
    EXPECT_FALSE(shown("Canvas/RightBar"));
    // Stored before the press that opens the list, which preselects one level past it: 2 gives 3.
    store->setInt(Key::LevelsUnlocked.name, 2);
    mgc->StartButtonHandler();
    rest();
    EXPECT_TRUE(shown("Canvas/CareerLevels"));
    EXPECT_EQ(store->getInt(Key::selectedLevel.name), 3) << "the highest open level is preselected";
    mgc->StartButtonHandler();
    frames(2);
    EXPECT_TRUE(shown("Loading"));
    EXPECT_EQ(mgc->startCount, 3);
}

// --- The return from a finished level ---------------------------------------------------------------

struct ReturnCase {
    bool next;
    int mode;
    const char* panel;
};
class MenuReturn : public test::MenuScene, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(MenuReturn, NextReopensTheListForTheNextLevelAndHomeLeavesTheMenuAtItsStart) {
    const ReturnCase& c = GetParam();
    store->setInt(Key::FT.name, 1);
    store->setInt(Key::LevelsUnlocked.name, 1);
    store->setInt(Key::selectedMode.name, c.mode);
    // A static flag, so it has to be set before the menu loads; the start hands it on to
    // my_check_flag and clears it, and so it does not act on a later menu.
    UI_Controller::next_wala_kaam = c.next;
    openMenu(false);
    EXPECT_FALSE(UI_Controller::next_wala_kaam);
    EXPECT_EQ(checker::My_check_flag, c.next);
    EXPECT_EQ(mc->my_count, c.next ? 1 : 0);
    // With openMenu's frame this makes 4 frames, about 0.067 s, still under 0.1 s. The next 5 make
    // 9, or 0.15 s.
    frames(3);
    EXPECT_EQ(mc->my_count, c.next ? 1 : 0) << "the second step waits 0.1 s";
    frames(5);
    EXPECT_EQ(mc->my_count, c.next ? 2 : 0);
    rest();
    EXPECT_EQ(shown(c.panel), c.next);
    EXPECT_EQ(shown("Canvas/RightBar"), !c.next);
    EXPECT_EQ(store->getInt(Key::selectedLevel.name), 2) << "the highest open level";
    EXPECT_FLOAT_EQ(findByPath("Canvas/CareerLevels/Strip")->transform().position().x, 1000);
    // Level2 sits in the career list, which is up only in this case. reachable also demands that
    // the panels around it have stopped and nothing lies over the button.
    if (c.next && c.mode == 0) {
        EXPECT_NE(test::reachable("Canvas/CareerLevels/Strip/Level2"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MenuReturn,
                         ::testing::Values(ReturnCase{true, 0, "Canvas/CareerLevels"},
                                           ReturnCase{true, 1, "Canvas/TrackScreen"},
                                           ReturnCase{false, 0, "Canvas/CareerLevels"}));
