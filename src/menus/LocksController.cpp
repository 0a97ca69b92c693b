/*
 * Turns stored progress into what the menu lets the player press. start() prepares the keys,
 * clicks the newest open level and moves the strip to it; update() then rereads the keys each
 * frame, so an unlock made elsewhere appears without a call to this class. Purchases and video
 * offers go through the handlers, which use menuHost for their notices and work without one.
 */
#include "menus/LocksController.h"

#include <algorithm>

#include "core/SaveKeys.h"
#include "economy/AdsManager.h"
#include "menus/MenuController.h"
#include "menus/menu_rules.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

using zv::Prefs;

// btn_unlock_env() reads 0 as a refusal, so an environment priced at 0 could not be obtained
// through it.
int LocksController::environmentPrice(int envno) {
    if (envno == 1) return 2000;
    if (envno == 2) return 5000;
    if (envno >= 3 && envno <= 10) return 10000;
    return 0;
}

float LocksController::stripX(int levelsUnlocked) {
    // Steps of 200, except 400 from 2 to 4 and none from 9 to 10.
    static constexpr float kX[] = {1200, 1000, 800, 400, 0, -200, -400, -600, -800, -1000, -1000};
    // Keeps the index inside the table; a value outside 0 to 10 shows the strip at its starting
    // position.
    if (levelsUnlocked < 0 || levelsUnlocked > 10) return 1200;
    return kX[levelsUnlocked];
}

namespace {
// A mode's overlay stays on unless its key is exactly 1.
void modeLock(const zv::IntKey& key, const zv::Ref<zv::Object>& overlay) {
    zv::setActive(overlay, Prefs::GetInt(key) != 1);
}
}  // namespace

void LocksController::start() {
    zv::setActive(Mode_lock1, true);
    zv::setActive(Mode_lock2, true);
    Prefs::InitIfMissing(Key::LevelsUnlocked);
    Prefs::InitIfMissing(Key::envsUnlocked);
    Prefs::InitIfMissing(Key::Modelock1);
    modeLock(Key::Modelock1, Mode_lock1);
    Prefs::InitIfMissing(Key::Modelock2);
    modeLock(Key::Modelock2, Mode_lock2);
    // Both calls read "LevelsUnlocked", so they follow its initialisation above.
    selectlatest();
    fromNext();
}

void LocksController::update() {
    // The mode overlays are refreshed even when check is set; the flag covers just the level and
    // environment locks below.
    modeLock(Key::Modelock1, Mode_lock1);
    modeLock(Key::Modelock2, Mode_lock2);
    if (check) return;
    int open = Prefs::GetInt(Key::LevelsUnlocked);
    for (int i = 0; i < static_cast<int>(Levels.size()); ++i) {
        // With 3 stored, indexes 0 to 3 are open, which are levels 1 to 4.
        bool locked = i > open;
        if (zv::Button* b = Levels[i].get()) b->interactable = !locked;
        if (zv::Image* badge = menu::at(Locks, i)) badge->sprite = locked ? lockImage : tickImage;
    }
    int envsOpen = Prefs::GetInt(Key::envsUnlocked);
    // Counts differently from levels: with 2 stored, overlays 0 and 1 go off and index 2 stays
    // locked.
    for (int i = 0; i < static_cast<int>(envs.size()); ++i)
        if (zv::Object* o = menu::at(Locks_env, i)) o->setActive(i >= envsOpen);
}

void LocksController::selectlatest() {
    if (Levels.empty()) return;
    // Completing the last level, or opening everything, puts the index past the last button: the last
    // button stands for it.
    int i = std::clamp(Prefs::GetInt(Key::LevelsUnlocked), 0, static_cast<int>(Levels.size()) - 1);
    // Selects through the button's own click, so the choice takes the same path as a tap.
    if (zv::Button* b = Levels[i].get()) b->click();
}

void LocksController::fromNext() {
    zv::Object* strip = panalStages.get();
    if (!strip) return;
    zv::Vec3 p = strip->transform().position();
    // Only x changes; the height and depth set in the scene are kept.
    strip->transform().setPosition({stripX(Prefs::GetInt(Key::LevelsUnlocked)), p.y, p.z});
}

void LocksController::btn_unlock_env(int envno) {
    int price = environmentPrice(envno);
    if (price == 0) return;
    int cash = Prefs::GetInt(Key::Cash);
    // Tested before anything is written, so a refused purchase leaves cash and environments
    // untouched. With 6000 cash, environment 2 costs 5000 and leaves 1000.
    if (cash < price) {
        if (menuHost) menuHost->OnButton_UpperEdge3();
        return;
    }
    Prefs::SetInt(Key::Cash, cash - price);
    // Environments open in index order; the number only sets the price.
    Prefs::SetInt(Key::envsUnlocked, Prefs::GetInt(Key::envsUnlocked) + 1);
    if (menuHost) menuHost->showUnlockedScreen();
}

// The number tells the ad code what to grant: 1 and 2 come from the mode buttons, 0 from the
// general reward button. With no video ready, the player gets a notice instead.
void LocksController::offerVideo(int rewardType) {
    AdsManager* ads = AdsManager::Instance();
    if (ads->RewardIsAwailable)
        ads->ShowRewardBasedVideo(rewardType);
    else if (menuHost)
        menuHost->showNoAdsScreen();
}

void LocksController::unlockmode1() {
    offerVideo(1);
}
void LocksController::unlockmode2() {
    offerVideo(2);
}
void LocksController::giveRewardsonVideo() {
    offerVideo(0);
}

ZV_COMPONENT(LocksController) {
    ZV_FIELDS(Levels, Locks, lockImage, tickImage, check, envs, Locks_env, menuHost, panalStages, Mode_lock1,
              Mode_lock2);
    ZV_HANDLERS(btn_unlock_env, selectlatest, fromNext, unlockmode1, unlockmode2, giveRewardsonVideo);
}
