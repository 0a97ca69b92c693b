/*
 * Keeps the chosen level in step across the field, the store and the markers: start() restores it,
 * selectLevel() replaces it. Levels count from 1 and markers from 0, so level 3 lights
 * highlighters[2].
 */
#include "menus/LevelController.h"

#include "core/SaveKeys.h"
#include "menus/menu_rules.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

using zv::Prefs;

void LevelController::start() {
    Prefs::InitIfMissing(Key::selectedLevel);
    slectedLevel = Prefs::GetInt(Key::selectedLevel);
    menu::lightOnly(highlighters, slectedLevel - 1);
}

void LevelController::selectLevel(int level) {
    slectedLevel = level;
    Prefs::SetInt(Key::selectedLevel, level);
    menu::lightOnly(highlighters, level - 1);
    Prefs::SetInt(Key::selectedLevel, level);
}

void LevelController::selectenv(int Env) {
    Prefs::SetInt(Key::SelectedEnv, Env);
}

ZV_COMPONENT(LevelController) {
    ZV_FIELDS(highlighters, slectedLevel);
    ZV_HANDLERS(selectLevel, selectenv);
}
