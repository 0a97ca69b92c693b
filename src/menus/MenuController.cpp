/*
 * Drives the main menu by moving panels in and out from button handlers and writing the player's
 * choices to the store. The garage flow is a counter, my_count, that GarrageButton1() moves
 * forward and backgarrage() moves back. A second flow, from HideAllGUIs(), tracks its open panels
 * with start_, option and the op flags, which the Back key and back() read to decide what to undo.
 * Panel swaps that need a frame between them run as sequences. The usual routes to a run end in
 * selectnew2(), which shows the loading screen and settles which vehicle drives.
 */
#include "menus/MenuController.h"

#include <string>

#include "core/SaveKeys.h"
#include "economy/My_Garage.h"
#include "menus/LocksController.h"
#include "menus/My_Game_Controller.h"
#include "menus/carLocks.h"
#include "menus/menu_rules.h"
#include "platform/input/input.h"
#include "platform/loop/time.h"
#include "platform/object/statics.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "platform/services/system.h"
#include "platform/store/prefs.h"

using menu::in;
using menu::out;
using zv::Prefs;

namespace {
void setFieldOfView(const zv::Ref<zv::Camera>& cam, float fov) {
    if (zv::Camera* c = cam.get()) c->fieldOfView = fov;
}

// Vehicles 1 to 3 are sold for cash; their purchase keys and prices.
struct VehicleOffer {
    // Null for a vehicle that is not sold, which callers take as nothing to pay.
    const zv::IntKey* key;
    int price;
};
// Vehicle 2 gives its own key and 10000. Numbers outside 1 to 3, vehicle 0 among them, give a null
// key, and the test also keeps the price index in range.
VehicleOffer offerFor(int vehicle) {
    static constexpr int kPrices[] = {0, 4000, 10000, 15000};
    if (vehicle < 1 || vehicle > 3) return {nullptr, 0};
    return {Key::CarsUnlockedN.at(vehicle), kPrices[vehicle]};
}
}  // namespace

void MenuController::awake() {
    // The marker is written together with the first showing, so the privacy panel opens by itself
    // once for as long as the store is kept.
    if (!Prefs::HasKey(Key::FT)) {
        Prefs::SetInt(Key::FT, 1);
        showfirstprivacy();
    }
    flag_onetime = false;
    // Sound, game speed and ride mode return to their defaults whatever the previous scene left
    // set.
    zv::AudioListener::setPaused(false);
    zv::Time::setTimeScale(1);
    Prefs::SetInt(Key::FreeRide, 0);
    free_ride_mode = false;
    // A disabled controller leaves the panels' automatic motion alone.
    if (enabled()) {
        // The package's automatic motion off: panels move only when a handler says so.
        for (zv::Object* o : zv::Engine::current().objects())
            if (!o->destroyed())
                for (auto& c : o->components())
                    if (auto* p = dynamic_cast<zv::PanelMotion*>(c.get())) p->automatic = false;
    }
}

void MenuController::start() {
    in(m_TopBar);
    Prefs::InitIfMissing(Key::musicvolume);
    if (zv::AudioSource* m = music.get()) m->setVolume(Prefs::GetFloat(Key::musicvolume));
    // Above 0 only when the return from a level already moved the garage flow on in this scene start.
    if (my_count == 0) {
        in(m_RightBar);
        in(m_BottomBar);
        in(m_TopBar);
    }
    // HideAllGUIs() ignores presses while this is false.
    main = true;
    // Clears the step left by the select handlers, so the play flow begins from its first panel.
    Prefs::SetInt(Key::main1, 0);
    // Input is switched off just below and the gate turns it on again three frames later, so taps
    // in the menu's first frames do not reach half-placed panels.
    startSequence(inputGate());
    save = 0;
    if (zv::Canvas* c = m_Canvas.get()) c->inputEnabled = false;
    // The social rewards are stored, so buttons already used have to be hidden again on each
    // visit.
    refreshSocialLabels();
    if (My_Garage* g = mg.get()) {
        // Puts the garage on the stored vehicle. The selector names do not follow the index: 1
        // goes to Select_car12() and 2 to Select_car13().
        switch (Prefs::GetInt(Key::SelectedPlayerCarIndex)) {
            case 1:
                g->Select_car12();
                break;
            case 2:
                g->Select_car13();
                break;
            default:
                g->Select_car1();  // also vehicle 3: the garage shows and stores vehicle 0
                break;
        }
    }
}

// One release of Back undoes one layer: the start panels if start_ is set, else the m_careernext
// panel if option is set, else it asks about leaving the game.
void MenuController::update() {
    if (!zv::Input::getKeyUp(zv::Control::Back)) return;
    if (start_) {
        out(m_StartLeftBar);
        out(m_StartDialogBox);
        out(m_StartbackBar);
        startSequence(EnableAllDemoButtons2());
        start_ = false;
    } else if (option) {
        out(m_careernext);
        // Brings the start dialog back on the next frame and sets start_, so a further Back press
        // leaves that layer too.
        startSequence(startdialogboxback1());
        option = false;
    } else {
        zv::setActive(ExitPanel, true);
    }
}

// --- Timed steps ---------------------------------------------------------------------------------

zv::Seq MenuController::onnewpanelstart() {
    // Runs a frame after the caller sent the old panel out. start_ is raised along with the three
    // bars, telling the Back key and back() that they are there to remove.
    co_await zv::nextFrame();
    in(m_StartLeftBar);
    in(m_StartDialogBox);
    in(m_StartbackBar);
    start_ = true;
}

// Hands the Back key from the start panels to the m_careernext panel: option goes up and start_
// comes down, since update() tests start_ first.
zv::Seq MenuController::selectnew() {
    co_await zv::nextFrame();
    in(m_careernext);
    option = true;
    start_ = false;
}

// The last check before a run: a missing vehicle choice becomes 0, and so does one that has not
// been paid for, so the stage reads a usable index.
zv::Seq MenuController::selectnew2() {
    co_await zv::nextFrame();
    zv::setActive(Loadingbar, true);
    if (!Prefs::HasKey(Key::SelectedPlayerCarIndex)) Prefs::SetInt(Key::SelectedPlayerCarIndex, 0);
    // Routes that skip the garage's gate (the highway intro) must not hand the stage an unpaid vehicle.
    if (chosenVehicleLocked()) {
        zv::log("MenuController: vehicle " + std::to_string(Prefs::GetInt(Key::SelectedPlayerCarIndex)) +
                " is not bought, driving vehicle 0");
        Prefs::SetInt(Key::SelectedPlayerCarIndex, 0);
    }
}

// Goes on to loading with the variant stored by loadingVariant(); option 2 gives save1 = 3. Any
// other stored value leaves the panels where they are.
zv::Seq MenuController::nextnext() {
    co_await zv::nextFrame();
    int o = Prefs::GetInt(Key::option);
    if (o >= 1 && o <= 3) {
        out(m_careernext);
        startSequence(selectnew2());
        save1 = o + 1;
    }
}

zv::Seq MenuController::EnableAllDemoButtons2() {
    // Back at zero, the next HideAllGUIs() press starts again from its opening step.
    save = 0;
    co_await zv::nextFrame();
    in(m_RightBar);
    start_ = true;
    main = true;
}

zv::Seq MenuController::startdialogboxback1() {
    co_await zv::nextFrame();
    in(m_StartDialogBox);
    start_ = true;
}

zv::Seq MenuController::juj() {
    // Shared by the morning, sunset and night starts: the intro takes over from the menu camera
    // two seconds after the choice.
    co_await zv::wait(2);
    zv::setActive(intro, true);
    zv::setActive(Cam, false);
}

zv::Seq MenuController::inputGate() {
    co_await zv::nextFrame();
    co_await zv::nextFrame();
    co_await zv::nextFrame();
    if (zv::Canvas* c = m_Canvas.get()) c->inputEnabled = true;
}

// --- Garage flow ---------------------------------------------------------------------------------

bool MenuController::chosenVehicleLocked() {
    // Also records the highest bought vehicle in "CarsUnlocked", so calling this can write to the
    // store. With 1 and 3 bought it ends at 3, yet vehicle 2 still counts as locked below; with
    // none bought the key is left alone.
    for (int n = 1; n <= 3; ++n)
        if (Prefs::GetInt(*Key::CarsUnlockedN.at(n)) == 1) Prefs::SetInt(Key::CarsUnlocked, n);
    // The chosen vehicle's own key decides: buying vehicle 3 does not pay for 1 and 2.
    VehicleOffer o = offerFor(Prefs::GetInt(Key::SelectedPlayerCarIndex));
    // Vehicle 0 has no key and is therefore never locked; for the others any value but 1 means
    // unpaid.
    return o.key && Prefs::GetInt(*o.key) != 1;
}

// my_count names the screen now showing: 0 main bars, 1 mode choice, 2 levels or tracks, 3 garage,
// 4 loading. A panel brought in by a step here has to be taken out by the matching step in
// backgarrage(), or it stays over the next screen.
void MenuController::GarrageButton1() {
    switch (my_count) {
        case 0:
            out(m_RightBar);
            out(m_BottomBar);
            in(m_GarrageBottomBar);
            in(m_careernext);
            my_count = 1;
            break;
        case 1: {
            zv::setActive(m_bot_cars, false);
            // The strip is placed before its panel comes in, so it arrives showing the newest open
            // level.
            if (lc) lc->fromNext();
            // Mode 0 leads to the career levels, 1 and 2 to the track screen. Any other value
            // keeps the counter at 1, so the mode panel stays.
            int mode = Prefs::GetInt(Key::selectedMode);
            if (mode == 0) {
                out(m_careernext);
                in(m_careerlevel);
                my_count = 2;
            } else if (mode == 1 || mode == 2) {
                out(m_careernext);
                in(Mine_Track_screen);
                my_count = 2;
            }
            break;
        }
        case 2:
            zv::setActive(m_bot_cars, true);
            // Both screens are sent out, so this step does not depend on which mode opened one of
            // them.
            out(m_careerlevel);
            out(Mine_Track_screen);
            in(m_GarrageBottomBar);
            in(m_GarragearrowBar);
            in(m_GarragespecBar);
            in(m_TopBar);
            zv::setActive(m_GarrageRightBar, true);
            my_count = 3;
            setFieldOfView(main_cam, kGarageFieldOfView);
            break;
        case 3:
            // An unpaid vehicle brings up the purchase bar and the counter stays at 3, so the same
            // button goes on to loading once the vehicle is bought.
            if (chosenVehicleLocked()) {
                in(m_RightBar_mine);
            } else {
                loadingBar();
                // 4 has no case here or in backgarrage(), so neither button moves the flow once
                // loading has begun.
                my_count = 4;
            }
            break;
        default:
            break;  // the loading screen is on
    }
}

// The reverse of GarrageButton1(), one step per press; on the main bars and during loading it does
// nothing.
void MenuController::backgarrage() {
    switch (my_count) {
        case 1:
            in(m_RightBar);
            in(m_BottomBar);
            out(m_GarrageBottomBar);
            out(m_careernext);
            my_count = 0;
            break;
        case 2:
            out(Mine_Track_screen);
            out(m_careerlevel);
            in(m_careernext);
            my_count = 1;
            break;
        case 3: {
            zv::setActive(m_bot_cars, false);
            // The mode is read again to bring back the same screen the garage was entered from.
            int mode = Prefs::GetInt(Key::selectedMode);
            if (mode == 0) in(m_careerlevel);
            if (mode == 1 || mode == 2) in(Mine_Track_screen);
            zv::setActive(m_GarrageRightBar, false);
            out(m_GarragearrowBar);
            out(m_GarragespecBar);
            my_count = 2;
            // Undoes the garage view that GarrageButton1() set on entering step 3.
            setFieldOfView(main_cam, kFieldOfView);
            break;
        }
        default:
            break;
    }
}

void MenuController::GarrageButton() {
    out(m_RightBar);
    out(m_BottomBar);
    in(m_GarrageBottomBar);
    in(m_GarragearrowBar);
    in(m_GarragespecBar);
    in(m_TopBar);
    // If this runs before start(), the raised counter keeps start() from bringing the main bars in
    // over the garage.
    ++my_count;
    setFieldOfView(main_cam, kGarageFieldOfView);
}

void MenuController::garragestartbutton() {
    // Returns before startCount rises, so a press on a locked vehicle is not counted as a start.
    if (chosenVehicleLocked()) {
        in(m_RightBar_mine);
        return;
    }
    if (MGC) ++MGC->startCount;
    out(m_GarrageBottomBar);
    out(m_GarragearrowBar);
    out(m_GarragespecBar);
    out(m_BottomBar);
    in(m_BotNew);
    in(m_GarrageBottomBar);
    in(m_GarragearrowBar);
    in(m_GarragespecBar);
}

// --- Modes, track and time of day ----------------------------------------------------------------

void MenuController::btn_career() {
    out(m_StartDialogBox);
    in(m_careerlevel);
}

void MenuController::btn_infinite() {
    trackMode(false);
}

void MenuController::btn_Free() {
    trackMode(true);
}

// Infinite and free ride use the same track screen, highlighter and caption; the stored "FreeRide"
// value and the static flag are what tell them apart.
void MenuController::trackMode(bool freeRide) {
    Prefs::SetInt(Key::SelectedModeIndex, 0);
    Prefs::SetInt(Key::FreeRide, freeRide ? 1 : 0);
    free_ride_mode = freeRide;
    // At most one op flag may be set: back() has a branch for none or a single one and changes no
    // panel for a mixture. op2 stands for the track screen.
    op1 = false;
    op2 = true;
    op3 = false;
    zv::setActive(m_highlighter1, false);
    zv::setActive(m_highlighter2, true);
    zv::setActive(m_highlighter3, false);
    zv::setActive(LB_career_text_with_bg, false);
    zv::setActive(LB_infinite_text_with_bg, true);
    zv::setActive(LB_free_text_with_bg, false);
    out(m_StartDialogBox);
    in(Mine_Track_screen);
}

void MenuController::btn_highway_track() {
    // The options panel replaces the track screen, so the mark moves from op2 to op3 and back()
    // closes the right one.
    op1 = false;
    op2 = false;
    op3 = true;
    zv::setActive(LB_career_text_with_bg, false);
    zv::setActive(LB_infinite_text_with_bg, false);
    zv::setActive(LB_free_text_with_bg, true);
    out(Mine_Track_screen);
    in(m_options);
}

// The callers set exactly one of the three times to 1, which loadingBar2() and loadingBar3() later
// test. Sunset, for example, stores 0, 1, 0 and sets count to 2.
void MenuController::startTrack(int morning, int sunset, int night, int variant) {
    Prefs::SetInt(Key::morning, morning);
    Prefs::SetInt(Key::sunset, sunset);
    Prefs::SetInt(Key::night, night);
    count = variant;
    startSequence(juj());
}

void MenuController::btn_start_highway_Track_Morning() {
    startTrack(1, 0, 0, 1);
}
void MenuController::btn_start_highway_Track_Sunset() {
    startTrack(0, 1, 0, 2);
}
void MenuController::btn_start_highway_Track_Night() {
    startTrack(0, 0, 1, 3);
}

// --- Loading -------------------------------------------------------------------------------------

void MenuController::loadingVariant(int n) {
    // The variant is kept in the store for nextnext() and in save1 and count for HideAllGUIs(), so
    // a later press can pick up the same run.
    Prefs::SetInt(Key::option, n);
    save1 = n;
    count = n;
    out(m_careernext);
    startSequence(selectnew2());
}

void MenuController::loadingBar() {
    loadingVariant(1);
}
// Does nothing unless the sunset start was chosen; loadingBar3() applies the same rule to night.
void MenuController::loadingBar2() {
    if (Prefs::GetInt(Key::sunset) == 1) loadingVariant(2);
}
void MenuController::loadingBar3() {
    if (Prefs::GetInt(Key::night) == 1) loadingVariant(3);
}

void MenuController::TapToContinue() {
    // Later taps are dropped, since each would start another loading sequence. awake() clears the
    // flag for the next visit.
    if (flag_onetime) return;
    loadingBar();
    flag_onetime = true;
}

// --- Play flow and the panel back button ---------------------------------------------------------

void MenuController::HideAllGUIs() {
    int m = Prefs::GetInt(Key::main1);
    if (!main) return;
    // The first press opens the start panels. Setting save to 4 lets the next press fall through
    // to the main1 test below.
    if (save <= 0) {
        out(m_RightBar);
        in(m_RightBar_mine);
        startSequence(onnewpanelstart());
        save = 4;
        return;
    }
    // Past the opening step, a select handler must have stored 2 or 3 in main1; otherwise the
    // press is ignored.
    if (m != 3 && m != 2) return;
    out(m_StartDialogBox);
    startSequence(selectnew());
    // Gives save the value the select handlers use: 2 when main1 is 3, 1 when it is 2.
    save = m == 3 ? 2 : 1;
    // count stays below 1 until a time of day or a loading variant is chosen, so there is nothing
    // to load yet.
    if (count < 1) return;
    if (save1 > 0) {
        startSequence(nextnext());
    } else {
        out(m_StartDialogBox);
        startSequence(selectnew());
        save1 = 5;
    }
}

void MenuController::onclickselect() {
    if (Prefs::GetInt(Key::freeRide) != 1) return;  // nothing writes "freeRide"
    out(m_StartDialogBox);
    startSequence(selectnew());
    Prefs::SetInt(Key::main1, 2);
    save = 1;
}

void MenuController::onclickselecttime() {
    out(m_StartDialogBox);
    startSequence(selectnew());
    // 3 lets the next HideAllGUIs() press continue past its opening step.
    Prefs::SetInt(Key::main1, 3);
    save = 2;
}

void MenuController::back() {
    // Highlights and captions are cleared on every press, even when start_ is false and no panel
    // moves.
    zv::setActive(m_highlighter1, false);
    zv::setActive(m_highlighter2, false);
    zv::setActive(m_highlighter3, false);
    if (start_) {
        // With no op flag set the player is on the outer panels, so everything leaves and the main
        // bars return.
        if (!op1 && !op2 && !op3) {
            out(m_StartLeftBar);
            out(m_StartDialogBox);
            out(m_StartbackBar);
            out(m_careernext);
            out(m_careerlevel);
            out(Mine_Track_screen);
            startSequence(EnableAllDemoButtons2());
            start_ = false;
            option = false;
        } else if (op1 && !op2 && !op3) {
            out(m_careerlevel);
            in(m_careernext);
            op1 = false;
        } else if (!op1 && op2 && !op3) {
            // A single op flag means one inner screen is open: it gives way to the m_careernext
            // panel and the flag drops. After btn_infinite(), one press closes the track screen
            // and the next takes the branch for no flags.
            out(Mine_Track_screen);
            in(m_careernext);
            op2 = false;
        } else if (!op1 && !op2 && op3) {
            out(m_options);
            in(m_careernext);
            op3 = false;
        }
    }
    zv::setActive(LB_career_text_with_bg, false);
    zv::setActive(LB_infinite_text_with_bg, false);
    zv::setActive(LB_free_text_with_bg, false);
}

// --- Dialogs, notices and the vehicle purchase ---------------------------------------------------

void MenuController::OnButton_UpperEdge() {
    in(m_Dialog);
}
void MenuController::OnDialogButton() {
    out(m_Dialog);
}
void MenuController::OnButton_UpperEdge1() {
    in(m_Dialog1);
}
void MenuController::OnDialogButton1() {
    out(m_Dialog1);
}
// Closes the same dialog as OnDialogButton1(), so either button dismisses it.
void MenuController::OnDialogButton2() {
    out(m_Dialog1);
}
// The notice for too little cash: LocksController opens it through this handler, and unlock_car()
// brings in the same panel.
void MenuController::OnButton_UpperEdge3() {
    in(m_Dialog3);
}
void MenuController::OnDialogButton3() {
    out(m_Dialog3);
}
void MenuController::OnButton_UpperEdge4() {
    in(m_Dialog4);
}
void MenuController::OnDialogButton4() {
    out(m_Dialog4);
}
void MenuController::OnButton_UpperEdge5() {
    in(m_Dialog5);
}
void MenuController::OnDialogButton5() {
    out(m_Dialog5);
}
void MenuController::OnButton_UpperEdge6() {
    in(m_Dialog6);
}
void MenuController::OnDialogButton6() {
    out(m_Dialog6);
}
void MenuController::OnButton_UpperEdge7() {
    in(m_Dialog7);
}
void MenuController::OnDialogButton7() {
    out(m_Dialog7);
}
void MenuController::OnButton_UpperEdge8() {
    in(m_Dialog8);
    // 5 is neither 2 nor 3, so HideAllGUIs() stops after its opening step until main1 is changed
    // again.
    Prefs::SetInt(Key::main1, 5);
}
void MenuController::OnDialogButton8() {
    out(m_Dialog8);
}
void MenuController::OnButton_UpperEdge9() {
    in(m_Dialog9);
}
void MenuController::OnDialogButton9() {
    out(m_Dialog9);
}
void MenuController::OnButton_UpperEdge10() {
    in(m_Dialog10);
}
void MenuController::OnDialogButton10() {
    out(m_Dialog10);
}

void MenuController::rewarddaily() {
    startSequence(closeDailyReward());
}

zv::Seq MenuController::closeDailyReward() {
    // Leaves the daily reward dialog up for half a second after the tap before closing it.
    co_await zv::wait(0.5f);
    OnDialogButton1();
}

// Confirms a purchase: LocksController calls it after selling an environment, and unlock_car()
// shows the same panel.
void MenuController::showUnlockedScreen() {
    in(m_Unlocked);
}
void MenuController::HideUnlockedScreen() {
    out(m_Unlocked);
}
// LocksController shows this when a rewarded video is asked for and none is ready.
void MenuController::showNoAdsScreen() {
    in(m_SorryNoAds);
}
void MenuController::HideNoAdsScreen() {
    out(m_SorryNoAds);
}
void MenuController::showfirstprivacy() {
    in(m_firstprivacypolicy);
}
void MenuController::Hidefirstprivacy() {
    out(m_firstprivacypolicy);
}
void MenuController::buy_car_new_button() {
    in(m_RightBar_mine);
}
void MenuController::butcar_menu_hide() {
    out(m_RightBar_mine);
}

// Sells the chosen vehicle. The tests for a sellable, unowned and affordable vehicle all come
// before the first write, so a refusal changes neither cash nor ownership. With 12000 cash,
// vehicle 2 costs 10000 and leaves 2000.
void MenuController::unlock_car() {
    VehicleOffer o = offerFor(Prefs::GetInt(Key::SelectedPlayerCarIndex));
    if (!o.key) return;
    // Owned already (a bar left up, a second tap): nothing is charged twice.
    if (Prefs::GetInt(*o.key) == 1) {
        out(m_RightBar_mine);
        return;
    }
    int cash = Prefs::GetInt(Key::Cash);
    if (cash < o.price) {
        in(m_Dialog3);
        return;
    }
    Prefs::SetInt(Key::Cash, cash - o.price);
    Prefs::SetInt(*o.key, 1);
    // Follows the write of the purchase key, so the lock display can pick up the new ownership.
    if (cl) cl->refresh();
    out(m_RightBar_mine);
    in(m_Unlocked);
}

// --- Privacy, exit and the store links -----------------------------------------------------------

void MenuController::withdraw() {
    in(m_Dialogwithdraw);
}
void MenuController::onyes() {
    Prefs::SetInt(Key::privacy, 0);
    zv::quitApplication();  // commits the store first: the next launch's consent screen asks again
}
void MenuController::onno() {
    out(m_Dialogwithdraw);
}
void MenuController::withnodraw() {
    in(m_Dialogwithnodraw);
}
void MenuController::onyess() {
    zv::openUrl("privacy_policy");
}
void MenuController::onnoo() {
    out(m_Dialogwithnodraw);
}

void MenuController::OnNoexit() {
    zv::setActive(ExitPanel, false);
}
void MenuController::OnYesexit() {
    zv::quitApplication();
}

void MenuController::onMOREGAMEYES() {
    zv::openUrl("store_developer");
    out(m_Dialog5);
}
void MenuController::onRateUs() {
    zv::openUrl("store_rating");
    out(m_Dialog6);
}

// --- Social pages ----------------------------------------------------------------------------------

namespace {
// The reward is paid whether or not the page could be shown: that is what the button promises.
void socialPage(const zv::IntKey& done, const char* link, const zv::IntKey& select,
                zv::Ref<zv::Text>& label) {
    Prefs::SetInt(done, 1);
    zv::openUrl(link);
    // Callers follow with refreshSocialLabels(), which hides the button so that the 100 cash is
    // not collected again.
    Prefs::SetInt(Key::Cash, Prefs::GetInt(Key::Cash) + 100);
    Prefs::SetInt(select, 1);
    if (zv::Text* t = label.get()) t->text = "Taken";
}
}  // namespace

void MenuController::facebookpage() {
    socialPage(Key::fbDone, "social_page_1", Key::facebookselect, taken);
    refreshSocialLabels();
}
void MenuController::twitterpage() {
    socialPage(Key::twDone, "social_page_2", Key::twitterselect, taken2);
    refreshSocialLabels();
}

// The select keys decide, not the labels, so the result is the same after a tap and after a
// restart. A page not yet used keeps its label and button.
void MenuController::refreshSocialLabels() {
    if (Prefs::GetInt(Key::facebookselect) == 1) {
        if (zv::Text* t = taken.get()) t->text = "Taken";
        zv::setActive(btnn, false);
    }
    if (Prefs::GetInt(Key::twitterselect) == 1) {
        if (zv::Text* t = taken2.get()) t->text = "Taken";
        zv::setActive(btnn2, false);
    }
}

ZV_COMPONENT(MenuController) {
    ZV_FIELDS(m_TopBar, m_RightBar, m_RightBar_mine, m_BottomBar, m_BotNew, m_StartLeftBar, m_StartbackBar,
              m_StartDialogBox, m_GarrageBottomBar, m_GarragearrowBar, m_GarragespecBar, m_careernext,
              m_careerlevel, Mine_Track_screen, m_options, m_Dialog, m_Dialog1, m_Dialog3, m_Dialog4,
              m_Dialog5, m_Dialog6, m_Dialog7, m_Dialog8, m_Dialog9, m_Dialog10, m_Unlocked, m_SorryNoAds,
              m_firstprivacypolicy, m_Dialogwithdraw, m_Dialogwithnodraw, m_Canvas, MGC, m_GarrageRightBar,
              m_bot_cars, Loadingbar, ExitPanel, intro, Cam, m_highlighter1, m_highlighter2, m_highlighter3,
              LB_career_text_with_bg, LB_infinite_text_with_bg, LB_free_text_with_bg, taken, taken2, btnn,
              btnn2, music, mg, cl, lc, main_cam, my_count, option, main, save, save1, count, op1, op2, op3,
              flag_onetime);
    // Registered by hand because the member is start_ while its field name is "start", which in
    // this class is already a method.
    t.field("start", &MenuController::start_);
    ZV_HANDLERS(
        GarrageButton, GarrageButton1, backgarrage, garragestartbutton, HideAllGUIs, onclickselect,
        onclickselecttime, back, btn_career, btn_infinite, btn_Free, btn_highway_track,
        btn_start_highway_Track_Morning, btn_start_highway_Track_Sunset, btn_start_highway_Track_Night,
        loadingBar, loadingBar2, loadingBar3, TapToContinue, OnButton_UpperEdge, OnDialogButton,
        OnButton_UpperEdge1, OnDialogButton1, OnDialogButton2, OnButton_UpperEdge3, OnDialogButton3,
        OnButton_UpperEdge4, OnDialogButton4, OnButton_UpperEdge5, OnDialogButton5, OnButton_UpperEdge6,
        OnDialogButton6, OnButton_UpperEdge7, OnDialogButton7, OnButton_UpperEdge8, OnDialogButton8,
        OnButton_UpperEdge9, OnDialogButton9, OnButton_UpperEdge10, OnDialogButton10, rewarddaily,
        showUnlockedScreen, HideUnlockedScreen, showNoAdsScreen, HideNoAdsScreen, showfirstprivacy,
        Hidefirstprivacy, buy_car_new_button, butcar_menu_hide, unlock_car, withdraw, onyes, onno, withnodraw,
        onyess, onnoo, OnNoexit, OnYesexit, onMOREGAMEYES, onRateUs, facebookpage, twitterpage);
}

ZV_STATICS(MenuController, free_ride_mode)
