/*
 * Sets the active environment's sky once, in start(); a list too short for the chosen index leaves
 * the sky as it was.
 */
#include "presentation/MY_skyboxChanger.h"

#include "core/SaveKeys.h"
#include "platform/render/visuals.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

void MY_skyboxChanger::start() {
    size_t i = skyFor(zv::Prefs::GetInt(Key::SelectedEnv));
    zv::Environment* env = zv::Environment::active();
    if (env && i < skyboxes.size()) env->sky = skyboxes[i];
}

ZV_COMPONENT(MY_skyboxChanger) {
    ZV_FIELDS(skyboxes);
}
