/*
 * Keeps the button on this object pressable until the stored fbDone is 1, checking every frame.
 */
#include "settings/fbBtnDisable.h"

#include "core/SaveKeys.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"
#include "platform/ui/widgets.h"

void fbBtnDisable::update() {
    if (zv::Button* b = getComponent<zv::Button>()) b->interactable = zv::Prefs::GetInt(Key::fbDone) != 1;
}

ZV_COMPONENT(fbBtnDisable) {}
