/*
 * Reads the saved flag again on each update, so the button follows a change while the scene is
 * open.
 */
#include "settings/twBtnDisable.h"

#include "core/SaveKeys.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"
#include "platform/ui/widgets.h"

void twBtnDisable::update() {
    if (zv::Button* b = getComponent<zv::Button>()) b->interactable = zv::Prefs::GetInt(Key::twDone) != 1;
}

ZV_COMPONENT(twBtnDisable) {}
