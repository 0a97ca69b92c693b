/*
 * Reads the stored steering choice once, at start, and shows or hides the arrows accordingly.
 */
#include "settings/SteeringStyle.h"

#include "core/SaveKeys.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

void SteeringStyle::start() {
    zv::setActive(arrows, zv::Prefs::GetInt(Key::control) != 1);
}

ZV_COMPONENT(SteeringStyle) {
    ZV_FIELDS(arrows);
}
