/*
 * Turns a menu's panels on and off in answer to button presses and the Back key. No field records
 * which page is open: the handlers switch panels directly, and backKey() works out the page by
 * asking which panel is active. The sound choice is kept in a field, in the store and in the
 * listener's volume, and start() brings the three together. start() also fetches the audio source
 * that click() plays, so presses are silent until it has run.
 */
#include "settings/MainMenu.h"

#include "core/SaveKeys.h"
#include "platform/input/input.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/system.h"
#include "platform/store/prefs.h"

using zv::Prefs;
using zv::setActive;

namespace {
// An unset reference counts as inactive, so backKey() passes over a panel the scene does not have.
bool isActive(const zv::Ref<zv::Object>& r) {
    zv::Object* o = r.get();
    return o && o->activeSelf();
}
}  // namespace

// Enables the source before playing because FaceBookButton() leaves it disabled. Without a source
// the press is silent.
void MainMenu::click() {
    if (zv::AudioSource* s = source.get()) {
        s->setEnabled(true);
        s->play();
    }
}

void MainMenu::start() {
    source = getComponent<zv::AudioSource>();
    setActive(SoundOn, false);
    // A missing key gives its first-run value. A value other than 0 or 1 matches neither branch
    // below and leaves the volume as it was.
    SoundValue = Prefs::GetInt(Key::SoundValue, Key::SoundValue.firstRun);
    // The off face and the sound agree at every start: a stored 0 mutes, whatever volume the process
    // began with.
    if (SoundValue == 0) {
        zv::AudioListener::setVolume(0);
        setActive(SoundOff, false);
        setActive(SoundOn, true);
    } else if (SoundValue == 1) {
        zv::AudioListener::setVolume(1);
        setActive(SoundOff, true);
        setActive(SoundOn, false);
    }
    Image_ = zv::find("Title");
    // The scene begins at normal speed, whatever time scale was in force before it.
    zv::Time::setTimeScale(1);
}

void MainMenu::update() {
    if (zv::Input::getKeyUp(zv::Control::Back)) backKey();
    // Checked after backKey(), so it acts in the same frame. From a count of 0, one Back press
    // with no other panel open makes it 1 and shows the confirmation; a second makes it 2, and the
    // panel is hidden and the count returns to 0.
    if (exitcount == 2) {
        setActive(ExitPanel, false);
        exitcount = 0;
    }
}

// The first active panel in the order of these tests decides, so one press takes one step back.
// The panels are switched directly, without click(), so the key makes no sound.
void MainMenu::backKey() {
    if (isActive(LevelPanal)) {
        setActive(LevelPanal, false);
        setActive(play_panal, true);
    } else if (isActive(DayPanal) || isActive(NightPanal) || isActive(SnowPanal)) {
        // Only the first active grid is closed, then the level panel they share comes back.
        for (auto* g : {&DayPanal, &NightPanal, &SnowPanal})
            if (isActive(*g)) {
                setActive(*g, false);
                break;
            }
        setActive(LevelPanal, true);
    } else if (isActive(garage)) {
        setActive(garage, false);
        setActive(NightPanal, true);
    } else if (isActive(garage1)) {
        setActive(garage1, false);
        setActive(DayPanal, true);
    } else if (isActive(garage2)) {
        setActive(garage2, false);
        setActive(SnowPanal, true);
    } else {
        // Reached only when none of the panels tested above is active. The count is read by
        // update() straight afterwards.
        ++exitcount;
        setActive(ExitPanel, true);
    }
}

void MainMenu::Play() {
    click();
    setActive(LevelPanal, true);
    setActive(play_panal, false);
    setActive(backbutton, true);
}

void MainMenu::BackToMainMenu() {
    click();
    setActive(LevelPanal, false);
    setActive(play_panal, true);
    setActive(backbutton, false);
}

// The shared step behind the three ToShopPanel handlers; fromEnvironment() undoes it.
void MainMenu::toEnvironment(const zv::Ref<zv::Object>& grid) {
    click();
    setActive(grid, true);
    setActive(LevelPanal, false);
}

void MainMenu::fromEnvironment(const zv::Ref<zv::Object>& grid) {
    click();
    setActive(grid, false);
    setActive(LevelPanal, true);
}

void MainMenu::ToShopPanel_Day() {
    toEnvironment(DayPanal);
}
void MainMenu::ToShopPanel_Night() {
    toEnvironment(NightPanal);
}
void MainMenu::ToShopPanel_Snow() {
    toEnvironment(SnowPanal);
}
void MainMenu::BackToStageButton_Day() {
    fromEnvironment(DayPanal);
}
void MainMenu::BackToStageButton_Night() {
    fromEnvironment(NightPanal);
}
void MainMenu::BackToStageButton_Snow() {
    fromEnvironment(SnowPanal);
}

void MainMenu::Shop() {
    click();
    setActive(garage, true);
    setActive(play_panal, false);
    setActive(garageBackButton, true);
}

void MainMenu::BackFromShop() {
    click();
    setActive(garage, false);
    setActive(garageBackButton, false);
    setActive(play_panal, true);
}

// The way from the garage to an environment's grid, shared by the three BacktoMenu handlers.
// Unlike BackFromShop(), it leaves the play panel alone and switches Cam on.
void MainMenu::garageTo(const zv::Ref<zv::Object>& grid) {
    click();
    setActive(garage, false);
    setActive(Cam, true);
    setActive(grid, true);
}

void MainMenu::BacktoMenu1() {
    garageTo(DayPanal);
}
void MainMenu::BacktoMenu2() {
    garageTo(NightPanal);
}
void MainMenu::BacktoMenu3() {
    garageTo(SnowPanal);
}

// Replaces the garage with the loading display. The bar is a component, not an object, so it is
// enabled rather than made active, after its surroundings are shown.
void MainMenu::PlayShop() {
    click();
    setActive(garage, false);
    setActive(loadingscreenbg, true);
    setActive(progbar, true);
    setActive(sliderText, true);
    if (PlayLoadingBar* b = bar.get()) b->setEnabled(true);
    setActive(Cam, true);
}

// The stored 0 is what start() reads to mute again next time. The field, the store and the
// listener must change together, or the face shown and the sound heard would disagree.
void MainMenu::OnSoundOff() {
    click();
    setActive(SoundOff, false);
    setActive(SoundOn, true);
    SoundValue = 0;
    Prefs::SetInt(Key::SoundValue, 0);
    zv::AudioListener::setVolume(0);
}

void MainMenu::OnSoundOn() {
    click();
    setActive(SoundOff, true);
    setActive(SoundOn, false);
    SoundValue = 1;
    Prefs::SetInt(Key::SoundValue, 1);
    zv::AudioListener::setVolume(1);
}

void MainMenu::OnYes() {
    click();
    zv::quitApplication();
}

void MainMenu::OnNo() {
    click();
    setActive(play_panal, true);
    setActive(ExitPanel, false);
}

void MainMenu::OnBack() {
    click();
    setActive(Image_, true);
    Prefs::SetInt(Key::Just, 0);
}

// The argument is the name of a link, not an address.
void MainMenu::MoreGames() {
    click();
    zv::openUrl("store_developer");
}

void MainMenu::RateUs() {
    click();
    zv::openUrl("store_rating");
}

// The source stays disabled until the next handler that calls click() enables it again.
void MainMenu::FaceBookButton() {
    if (zv::AudioSource* s = source.get()) s->setEnabled(false);
    setActive(ExitPanel, true);
}

void MainMenu::LevelPlay() {
    zv::SceneManager::current().loadScene("SimpleTown");
}

// Only shows the loading object; no scene is loaded by this method itself.
void MainMenu::ToMainMenu() {
    click();
    setActive(mainMenuLoading, true);
}

void MainMenu::ToStageMenu() {
    click();
    setActive(stageMenuLoading, true);
}

ZV_COMPONENT(MainMenu) {
    ZV_FIELDS(play_panal, LevelPanal, DayPanal, NightPanal, SnowPanal, backbutton, garage, garage1, garage2,
              garageBackButton, ExitPanel, SoundOff, SoundOn, loadingscreenbg, progbar, sliderText, bar, Cam,
              Image_, source, mainMenuLoading, stageMenuLoading, exitcount, SoundValue);
    // A handler has to be listed here as well as declared. OnHelp and OnTouch have empty bodies in
    // the header but are listed like the rest.
    ZV_HANDLERS(Play, BackToMainMenu, ToShopPanel_Day, ToShopPanel_Night, ToShopPanel_Snow,
                BackToStageButton_Day, BackToStageButton_Night, BackToStageButton_Snow, Shop, BackFromShop,
                BacktoMenu1, BacktoMenu2, BacktoMenu3, PlayShop, OnSoundOff, OnSoundOn, OnYes, OnNo, OnBack,
                MoreGames, RateUs, FaceBookButton, LevelPlay, OnHelp, OnTouch, ToMainMenu, ToStageMenu);
}
