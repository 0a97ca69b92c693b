/*
 * Keeps the chosen mode number in step across the saved prefs, slectedMode and the row of markers.
 * A first run stores mode 0; after that each selection is saved at once, which My_Game_Controller
 * relies on when it picks a panel.
 */
#include "menus/ModeController.h"

#include "core/SaveKeys.h"
#include "menus/menu_rules.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

using zv::Prefs;

void ModeController::start() {
    if (Prefs::HasKey(Key::selectedMode)) {
        slectedMode = Prefs::GetInt(Key::selectedMode);
    } else {
        Prefs::SetInt(Key::selectedMode, 0);
        slectedMode = 0;
    }
    menu::lightOnly(highlighters, Prefs::GetInt(Key::selectedMode));
}

void ModeController::selectMode(int mode) {
    slectedMode = mode;
    Prefs::SetInt(Key::selectedMode, mode);
    menu::lightOnly(highlighters, mode);
    Prefs::SetInt(Key::selectedMode, mode);
}

void ModeController::DoubleTapSelectMode(int mode) {
    // doubleTap presses Start right after this returns, so the mode has to be stored by then.
    selectMode(mode);
}

ZV_COMPONENT(ModeController) {
    ZV_FIELDS(highlighters, slectedMode);
    ZV_HANDLERS(selectMode, DoubleTapSelectMode);
}
