/*
 * Turns on the objects in a stage that match the saved vehicle, environment and level, and turns
 * their alternatives off. start() reads the three saved numbers and applies each one once; the
 * helpers deal with numbers or list entries the stage does not have.
 */
#include "menus/playerSelector.h"

#include <string>

#include "core/SaveKeys.h"
#include "menus/menu_rules.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "platform/store/prefs.h"

using zv::Prefs;

namespace {
// A stored number this stage has no object for (an environment opened by Unlock All, a vehicle from
// another build) shows entry 0 instead of indexing past the array.
int covered(int stored, size_t count, const char* what) {
    if (stored >= 0 && stored < static_cast<int>(count)) return stored;
    // An empty list also gives 0, but logs nothing.
    if (count > 0)
        zv::log(std::string("playerSelector: no ") + what + " " + std::to_string(stored) +
                " in this stage, showing " + what + " 0");
    return 0;
}

void set(const std::vector<zv::Ref<zv::Object>>& v, int i, bool on) {
    if (zv::Object* o = menu::at(v, i)) o->setActive(on);
}
}  // namespace

void playerSelector::start() {
    current_car = Prefs::GetInt(Key::SelectedPlayerCarIndex);
    current_level = Prefs::GetInt(Key::selectedLevel);
    current_env = Prefs::GetInt(Key::SelectedEnv);
    menu::lightOnly(innerplayers, covered(current_car, innerplayers.size(), "vehicle"));
    for (size_t i = 0; i < don.size(); ++i) {
        zv::setActive(don[i], false);
        set(don2, static_cast<int>(i), false);
    }
    menu::lightOnly(envs, covered(current_env, envs.size(), "environment"));
    // Level 5 gives on = 1, so entry 0 of both sets goes off and entry 1 comes on; level 4 gives
    // the reverse.
    int on = specialLevel(current_level) ? 1 : 0;
    set(don, 1 - on, false);
    set(don2, 1 - on, false);
    set(don, on, true);
    set(don2, on, true);
}

ZV_COMPONENT(playerSelector) {
    ZV_FIELDS(innerplayers, don, don2, envs, current_car, current_level, current_env);
}
