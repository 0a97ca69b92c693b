/*
 * Runs the stage menu from restored settings to the loading of the game scene. start() reads the
 * store, moves the level strip, uncovers open levels and applies the sound and music switches by
 * calling their own button handlers. Choosing a level stores its number and brings up the play
 * panel; play_level() then shows the loading text, which is the signal update() waits for before
 * filling the bar. When the bar reaches 1, update() loads the scene once.
 */
#include "settings/ManMenueManager.h"

#include <array>
#include <string>

#include "core/SaveKeys.h"
#include "menus/LevelSelect.h"
#include "platform/input/input.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/log.h"
#include "platform/services/system.h"
#include "platform/store/prefs.h"

using zv::Prefs;
using zv::setActive;

namespace {
// An unset reference counts as inactive; without a loading text, update() therefore never advances
// the bar.
bool isActive(const zv::Ref<zv::Object>& r) {
    zv::Object* o = r.get();
    return o && o->activeSelf();
}
}  // namespace

float ManMenueManager::stripShift(int levelNext) {
    // Index 0 is level 2; 9 and 10 share the last stop; 11 and up leave the strip where it is.
    static constexpr std::array<float, 9> kShift{0, -754, -990, -1277, -1477, -1874, -2174, -2390, -2390};
    // The range test keeps the index within the nine entries. Level 4 reads entry 2 and gives
    // -990; levels 1 and 12 give 0.
    return levelNext >= 2 && levelNext <= 10 ? kShift[levelNext - 2] : 0.0f;
}

void ManMenueManager::click() {
    if (zv::AudioSource* s = Sound_Source.get()) s->playOneShot(button_sound);
}

void ManMenueManager::start() {
    zv::Time::setTimeScale(1);
    // A one-time request to open the menu at a level. It is set back to 0 once read, so the next
    // start shows the main panel unless the request is made again.
    const int next = Prefs::GetInt(Key::nextLevel);
    if (next > 1) {
        LEVEL_NEXT = next;
        Prefs::SetInt(Key::nextLevel, 0);
        setActive(stage_panal, true);
        setActive(man_panal, false);
        // The shift is added to the position the strip already has, so applying it twice would
        // move the strip too far. For level 3 the x falls by 754.
        if (zv::Object* s = panalStages.get()) {
            zv::Vec3 p = s->transform().position();
            s->transform().setPosition({p.x + stripShift(LEVEL_NEXT), p.y, 0});
        }
    }
    // Must come before the switches are applied below: their handlers play and mute through this
    // source.
    Sound_Source = getComponent<zv::AudioSource>();
    zv::keepScreenAwake(true);
    // An open career level is open on this strip too (a first start still hides no cover: one level).
    LevelSelect::raiseClassicUnlocks();
    // Entry k - 2 is the cover of level k; level 1 has none.
    const std::array<ObjRef*, 9> covers{&load_2, &load_3, &load_4, &load_5, &load_6,
                                        &load_7, &load_8, &load_9, &load_10};
    // Read after the unlocks are raised, so their result counts. A value of 4 hides the covers of
    // levels 2, 3 and 4.
    const int open = Prefs::GetInt(Key::un_lock);
    for (int k = 2; k <= 10; ++k)
        if (open >= k) setActive(*covers[k - 2], false);
    Prefs::InitIfMissing(Key::un_lock);
    Prefs::InitIfMissing(Key::totalScore);
    Prefs::InitIfMissing(Key::bg_music);
    // Sound is on until the player turns it off: a missing switch is written on, so the bullets that
    // read the same key are heard too.
    Prefs::InitIfMissing(Key::game_sount);
    if (zv::Text* t = ScoreText.get()) t->text = std::to_string(Prefs::GetInt(Key::totalScore));
    // The handler for the stored state sets the buttons and the mute and writes the same value
    // back. A value other than 0 or 1 leaves everything as the scene has it.
    const int sound = Prefs::GetInt(Key::game_sount);
    if (sound == 1)
        game_soundOn();
    else if (sound == 0)
        game_soundOF();
    zv::log("music cheack");
    // The handlers carry the name of the button pressed, not of the result: music_Off() starts the
    // music and stores 1, music_ON() stops it and stores 0.
    const int musicOn = Prefs::GetInt(Key::bg_music);
    if (musicOn == 1)
        music_Off();
    else if (musicOn == 0)
        music_ON();
}

// With loadingTime at 3, a frame of 0.03 seconds adds 0.01 to the bar. A time of zero or less adds
// 1 and fills it in one frame, which also avoids dividing by zero.
void ManMenueManager::update() {
    if (zv::Input::getKeyDown(zv::Control::Back)) backKey();
    zv::Slider* s = loadingBar.get();
    if (!s) return;
    if (s->value() <= 1 && isActive(txt_loading))
        s->setValue(s->value() + (loadingTime > 0 ? zv::Time::deltaTime() / loadingTime : 1.0f));
    // The flag lets this run once, on the first frame the bar is above 0.
    if (!ads1 && s->value() > 0) {
        ads1 = true;
        zv::log("Ad");
    }
    // The bar stays full on later frames, so the flag is what keeps the scene from being requested
    // again.
    if (!loaded && s->value() >= 1) {
        loaded = true;
        zv::SceneManager::current().loadScene("GamePlay");
    }
}

// The first active panel in this order decides. The play panel is tested before the stage panel
// because click_stage_1() opens it with the stage panel still on, and the one opened last should
// close first.
void ManMenueManager::backKey() {
    if (isActive(man_panal)) {
        setActive(btn_quit, true);
        setActive(panal_menur_btn, false);
    } else if (isActive(btn_quit)) {
        setActive(btn_quit, false);
        setActive(panal_menur_btn, true);
    } else if (isActive(play_panal)) {
        back();
    } else if (isActive(stage_panal)) {
        back_stage();
    }
}

void ManMenueManager::play() {
    click();
    setActive(stage_panal, true);
    setActive(man_panal, false);
}

void ManMenueManager::click_stage_1() {
    click();
    setActive(play_panal, true);
}

void ManMenueManager::click_stage_2() {
    click();
}

void ManMenueManager::back_stage() {
    click();
    setActive(man_panal, true);
}

void ManMenueManager::back() {
    click();
    setActive(play_panal, false);
}

// Every level button ends here with its own number. The store carries the choice, so it outlasts
// this scene.
void ManMenueManager::chooseLevel(int n) {
    Prefs::SetInt(Key::level, n);
    startSequence(playSequence());
}

// All the switching comes before the wait, so nothing is lost if the sequence ends during that
// second.
zv::Seq ManMenueManager::playSequence() {
    zv::Time::setTimeScale(1);
    setActive(stage_panal, false);
    setActive(play_panal, true);
    setActive(bacck_truck, true);
    co_await zv::wait(1);
}

void ManMenueManager::newTRuck() {
    setActive(bacck_truck, true);
}

void ManMenueManager::newTRuck_back() {
    setActive(stage_panal, true);
}

// Starts the loading: update() fills the bar only while this text is active.
void ManMenueManager::play_level() {
    setActive(txt_loading, true);
}

// Pressing the "on" button turns the music off, hence the stored 0 and the swap to the other
// button.
void ManMenueManager::music_ON() {
    click();
    Prefs::SetInt(Key::bg_music, 0);
    setActive(music_manager, false);
    setActive(btn_musicOFF, true);
    setActive(btn_musicON, false);
}

void ManMenueManager::music_Off() {
    click();
    Prefs::SetInt(Key::bg_music, 1);
    setActive(music_manager, true);
    setActive(btn_musicOFF, false);
    setActive(btn_musicON, true);
}

// Mutes only this menu's source. The stored 0 is there for whatever else reads the key.
void ManMenueManager::game_soundOF() {
    click();
    Prefs::SetInt(Key::game_sount, 0);
    if (zv::AudioSource* s = Sound_Source.get()) s->setMute(true);
    setActive(btn_soundON, false);
    setActive(btn_soundOFF, true);
}

// Also lifts a pause on the whole listener, which game_soundOF() does not set.
void ManMenueManager::game_soundOn() {
    zv::AudioListener::setPaused(false);
    if (zv::AudioSource* s = Sound_Source.get()) s->setMute(false);
    setActive(btn_soundON, true);
    setActive(btn_soundOFF, false);
    Prefs::SetInt(Key::game_sount, 1);
}

void ManMenueManager::quit() {
    click();
    zv::quitApplication();
}

void ManMenueManager::no_quit() {
    click();
    setActive(btn_quit, false);
}

void ManMenueManager::more() {
    click();
    zv::openUrl("store_developer");
}

void ManMenueManager::rateUS() {
    click();
    zv::openUrl("store_page");
}

// Repeats the level methods the header generates; a level added there needs its name here too.
#define ZV_STAGE_LEVELS                                                                                  \
    level_1, level_2, level_3, level_4, level_5, level_6, level_7, level_8, level_9, level_10, level_11, \
        level_12, level_13, level_14, level_15
ZV_COMPONENT(ManMenueManager) {
    ZV_FIELDS(man_panal, stage_panal, play_panal, panalStages, bacck_truck, txt_loading, btn_quit,
              panal_menur_btn, music_manager, btn_musicON, btn_musicOFF, btn_soundON, btn_soundOFF, load_2,
              load_3, load_4, load_5, load_6, load_7, load_8, load_9, load_10, ScoreText, button_sound,
              Sound_Source, loadingBar, loadingTime, ads1, loaded, LEVEL_NEXT);
    ZV_HANDLERS(play, click_stage_1, click_stage_2, click_stage_3, back_stage, back, ZV_STAGE_LEVELS,
                newTRuck, newTRuck_back, play_level, music_ON, music_Off, game_soundOF, game_soundOn, quit,
                no_quit, more, rateUS);
}
