/*
 * Handles the in-game menu. Pause and resume switch the panel, the global volume, the time scale
 * and the shared GamePaused flag together, and vehicles and wheels test that flag before they
 * move. Restart, home and next leave through a scene load, and start clears the static flags for
 * the scene that follows.
 */
#include "gameplay/UI_Controller.h"

#include "core/SaveKeys.h"
#include "economy/AdsManager.h"
#include "gameplay/LevelManager.h"
#include "gameplay/my_hehe2.h"
#include "platform/audio/audio.h"
#include "platform/loop/time.h"
#include "platform/object/statics.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/prefs.h"

using zv::Prefs;

void UI_Controller::start() {
    // Static flags outlive the component, so a restart from the pause panel could otherwise begin
    // with GamePaused still true.
    next_wala_kaam = false;
    GamePaused = false;
}

void UI_Controller::btn_pause() {
    zv::setActive(PausePanel, true);
    zv::AudioListener::setVolume(0);
    // Steps that do not use the delta time, such as the wheels' turn or the pedals' speed change,
    // are not scaled by this; GamePaused is what holds them.
    zv::Time::setTimeScale(0);
    GamePaused = true;
}

void UI_Controller::btN_resume() {
    // The saved volume is used because btn_pause has overwritten the live one with 0.
    zv::AudioListener::setVolume(Prefs::GetFloat(Key::CurVolALL));
    zv::setActive(PausePanel, false);
    zv::Time::setTimeScale(1);
    GamePaused = false;
}

void UI_Controller::btn_restart() {
    if (lm) lm->shoga();
    AdsManager::Instance()->ShowInterstitial();
    zv::setActive(Loadingmenu, true);
    zv::AudioListener::setVolume(Prefs::GetFloat(Key::CurVolALL));
    zv::SceneManager& s = zv::SceneManager::current();
    s.loadScene(s.activeIndex());
}

void UI_Controller::btn_home() {
    zv::setActive(Loadingmenu, true);
    zv::AudioListener::setVolume(Prefs::GetFloat(Key::CurVolALL));
    zv::SceneManager::current().loadScene(0);
}

void UI_Controller::btn_next() {
    AdsManager::Instance()->ShowInterstitial();
    zv::setActive(Loadingmenu, true);
    // Tells this exit from btn_home, which loads the same scene without raising the flag.
    next_wala_kaam = true;
    zv::SceneManager::current().loadScene(0);
}

ZV_COMPONENT(UI_Controller) {
    ZV_FIELDS(PausePanel, lm, TimeSetter, Loadingmenu);
    ZV_HANDLERS(btn_pause, btN_resume, btn_restart, btn_home, btn_next);
}

ZV_STATICS(UI_Controller, GamePaused, next_wala_kaam)
ZV_REPORT(40, "paused", "%s", UI_Controller::GamePaused ? "yes" : "no");
