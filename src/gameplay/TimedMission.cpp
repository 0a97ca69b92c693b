/*
 * Compares the saved mode and level with the list once at start. With levels 4 and 9, level 9 in
 * mode 0 switches the countdown on and level 5 leaves it alone.
 */
#include "gameplay/TimedMission.h"

#include <algorithm>

#include "core/SaveKeys.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

void TimedMission::start() {
    if (zv::Prefs::GetInt(Key::selectedMode) != 0) return;  // infinite and free ride have no mission
    const int level = zv::Prefs::GetInt(Key::selectedLevel);
    if (std::find(levels.begin(), levels.end(), level) != levels.end()) zv::setActive(countdown, true);
}

ZV_COMPONENT(TimedMission) {
    ZV_FIELDS(levels, countdown);
}
