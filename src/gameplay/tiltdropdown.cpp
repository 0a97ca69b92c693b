/*
 * Shows one of two control pictures and stores the choice, 1 for the button and 2 for the arrow;
 * at start any stored value but 1 selects the arrow and is rewritten as 2.
 */
#include "gameplay/tiltdropdown.h"

#include "core/SaveKeys.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

void tiltdropdown::start() {
    if (zv::Prefs::GetInt(Key::control) == 1)
        buttontrue();
    else
        arrowtrue();
}

void tiltdropdown::buttontrue() {
    zv::setActive(buttonimage, true);
    zv::setActive(arrowimage, false);
    zv::Prefs::SetInt(Key::control, 1);
}

void tiltdropdown::arrowtrue() {
    zv::setActive(arrowimage, true);
    zv::setActive(buttonimage, false);
    zv::Prefs::SetInt(Key::control, 2);
}

ZV_COMPONENT(tiltdropdown) {
    ZV_FIELDS(buttonimage, arrowimage);
    ZV_HANDLERS(buttontrue, arrowtrue);
}
