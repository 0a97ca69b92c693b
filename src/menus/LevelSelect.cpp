/*
 * Opens the three level grids to match career progress and turns a level button into stored run
 * settings. At start the unlock keys are raised first, then read to take covers off, and a pending
 * "levelnext" value reopens one grid directly. Each level handler ends in pick(), which stores the
 * level, swaps the grid for the vehicle panel and passes the stage number to the loading bar. The
 * Back key and back_level() lead from a grid to the stage panel.
 */
#include "menus/LevelSelect.h"

#include <algorithm>
#include <array>

#include "core/SaveKeys.h"
#include "platform/input/input.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"
#include "settings/MainMenu.h"

using zv::Prefs;
using zv::setActive;

namespace {
using Covers = std::array<LevelSelect::ObjRef LevelSelect::*, 9>;  // levels 2 to 10
// Member pointers let start() treat the three grids alike. Order matters: level k is entry k - 2,
// so load_5 has to stay at index 3.
constexpr Covers kDay{&LevelSelect::load_2, &LevelSelect::load_3, &LevelSelect::load_4,
                      &LevelSelect::load_5, &LevelSelect::load_6, &LevelSelect::load_7,
                      &LevelSelect::load_8, &LevelSelect::load_9, &LevelSelect::load_10};
constexpr Covers kNight{&LevelSelect::Night_load_2, &LevelSelect::Night_load_3, &LevelSelect::Night_load_4,
                        &LevelSelect::Night_load_5, &LevelSelect::Night_load_6, &LevelSelect::Night_load_7,
                        &LevelSelect::Night_load_8, &LevelSelect::Night_load_9, &LevelSelect::Night_load_10};
constexpr Covers kSnow{&LevelSelect::Snow_load_2, &LevelSelect::Snow_load_3, &LevelSelect::Snow_load_4,
                       &LevelSelect::Snow_load_5, &LevelSelect::Snow_load_6, &LevelSelect::Snow_load_7,
                       &LevelSelect::Snow_load_8, &LevelSelect::Snow_load_9, &LevelSelect::Snow_load_10};

// An unassigned reference counts as closed.
bool isActive(const zv::Ref<zv::Object>& r) {
    zv::Object* o = r.get();
    return o && o->activeSelf();
}

constexpr int kLevelsPerGrid = 10;
}  // namespace

void LevelSelect::raiseClassicUnlocks() {
    // One level is open before any is completed: "LevelsUnlocked" 0 gives 1, 4 gives 5, and 10 or
    // more stays at 10.
    const int open = std::min(Prefs::GetInt(Key::LevelsUnlocked) + 1, kLevelsPerGrid);
    for (const zv::IntKey* k : {&Key::un_lock, &Key::un_lock_Night, &Key::un_lock_Snow}) {
        Prefs::InitIfMissing(*k);
        if (Prefs::GetInt(*k) < open) Prefs::SetInt(*k, open);
    }
}

void LevelSelect::start() {
    // Has to come before the keys are read below, or this visit would show covers from the old
    // progress.
    raiseClassicUnlocks();
    const std::pair<const zv::IntKey*, const Covers*> grids[] = {
        {&Key::un_lock, &kDay}, {&Key::un_lock_Night, &kNight}, {&Key::un_lock_Snow, &kSnow}};
    for (auto [key, covers] : grids) {
        // With 4 stored, k runs through 2, 3 and 4 and hides entries 0 to 2. Covers are never
        // switched on here, so the scene has to start with them showing.
        const int open = Prefs::GetInt(*key);
        for (int k = 2; k <= kLevelsPerGrid; ++k)
            if (open >= k) setActive(this->*(*covers)[k - 2], false);
    }
    const int next = Prefs::GetInt(Key::levelnext);
    const std::pair<ObjRef*, ObjRef*> reopen[] = {
        {&DayPanal, &BackButtonDay}, {&NightPanal, &BackButtonNight}, {&SnowPanal, &BackButtonSnow}};
    // 2 reopens day, 3 night and 4 snow; other values leave the stage panel as it is. The key is
    // cleared at once, so the request serves a single start.
    if (next >= 2 && next <= 4) {
        Prefs::SetInt(Key::levelnext, 0);
        setActive(*reopen[next - 2].first, true);
        setActive(*reopen[next - 2].second, true);
        setActive(Levelpanal, false);
    }
}

void LevelSelect::update() {
    if (!zv::Input::getKeyDown(zv::Control::Back)) return;
    // Where the classic main menu runs the screen it owns the Back key, and already closes the grid:
    // a second closer would take the same press one panel further.
    if (MainMenu* m = zv::findObjectOfType<MainMenu>(); m && m->isActiveAndEnabled()) return;
    // Back steps out only when a grid was really open; otherwise the press changes nothing.
    bool closed = false;
    for (ObjRef* g : {&DayPanal, &NightPanal, &SnowPanal})
        if (isActive(*g)) {
            setActive(*g, false);
            closed = true;
        }
    if (closed) back_level();
}

void LevelSelect::back_level() {
    setActive(Levelpanal, true);
    setActive(btn_back, false);
    setActive(btn_back_stage, true);
}

// The level is stored before the panels change, so the vehicle panel opens on a complete choice.
void LevelSelect::pick(int env, int n) {
    if (zv::AudioSource* s = source.get()) {
        s->setEnabled(true);
        s->play();
    }
    Prefs::SetInt(Key::level, n);
    // The stage plays the career level it reads, so the classic choice is the run's level too.
    Prefs::SetInt(Key::selectedLevel, n);
    // Mode 0 is the career mode, the one for which MenuController brings in its level panel.
    Prefs::SetInt(Key::selectedMode, 0);
    ObjRef* grids[] = {&DayPanal, &NightPanal, &SnowPanal};
    ObjRef* backs[] = {&BackButtonDay, &BackButtonNight, &BackButtonSnow};
    setActive(*grids[env], false);
    setActive(ShopPanel, true);
    // Leaves exactly one back button on, the one belonging to the grid just left.
    for (int e = 0; e < 3; ++e)
        setActive(*backs[e], e == env);
    // Day level 1 turns cam on and leaves Cam_1 as it was; the other 29 choices switch from cam to
    // Cam_1.
    if (env == 0 && n == 1) {
        setActive(cam, true);
    } else {
        setActive(cam, false);
        setActive(Cam_1, true);
    }
    // Stages count from 1: day is 1, night 2, snow 3.
    if (PlayLoadingBar* b = bar.get()) b->stageno = env + 1;
}

// Expands one number into the three handler names that the header's macro defines; a new level
// needs a line in both places.
#define ZV_LEVEL_NAMES(n) level_##n, Nightlevel_##n, Snowlevel_##n
ZV_COMPONENT(LevelSelect) {
    ZV_FIELDS(Levelpanal, btn_back, btn_back_stage, load_2, load_3, load_4, load_5, load_6, load_7, load_8,
              load_9, load_10, Night_load_2, Night_load_3, Night_load_4, Night_load_5, Night_load_6,
              Night_load_7, Night_load_8, Night_load_9, Night_load_10, Snow_load_2, Snow_load_3, Snow_load_4,
              Snow_load_5, Snow_load_6, Snow_load_7, Snow_load_8, Snow_load_9, Snow_load_10, DayPanal,
              NightPanal, SnowPanal, ShopPanel, bar, cam, Cam_1, source, BackButtonDay, BackButtonNight,
              BackButtonSnow);
    ZV_HANDLERS(back_level, ZV_LEVEL_NAMES(1), ZV_LEVEL_NAMES(2), ZV_LEVEL_NAMES(3), ZV_LEVEL_NAMES(4),
                ZV_LEVEL_NAMES(5), ZV_LEVEL_NAMES(6), ZV_LEVEL_NAMES(7), ZV_LEVEL_NAMES(8), ZV_LEVEL_NAMES(9),
                ZV_LEVEL_NAMES(10));
}
