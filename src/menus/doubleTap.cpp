/*
 * Counts taps and, once noOfTapes is reached, makes the selection for the current screenCount and
 * then presses Start. btn_click only counts and schedules the reset, while update does the work.
 */
#include "menus/doubleTap.h"

#include "menus/LevelController.h"
#include "menus/ModeController.h"
#include "menus/My_Game_Controller.h"
#include "platform/scene/registry.h"

void doubleTap::btn_click() {
    ++My_pressed;
    invoke("SetDPressedToZero", tapDelay);
}

void doubleTap::SetDPressedToZero() {
    My_pressed = 0;
}

void doubleTap::update() {
    if (My_pressed < noOfTapes) return;
    doublepressed = true;
    // Zeroed at once so that one gesture fires once, without waiting for the scheduled reset.
    My_pressed = 0;
    switch (screenCount) {
        case 0:
            // Selection precedes Start because StartButtonHandler can read the saved mode to
            // choose a panel.
            if (mc) mc->DoubleTapSelectMode(ModebuttonNo);
            if (mgc) mgc->StartButtonHandler();
            break;
        case 1:
            if (mgc) {
                mgc->EnvSetter(EnvbuttonNo);
                mgc->StartButtonHandler();
            }
            break;
        case 2:
            if (lc) {
                lc->selectLevel(levelbuttonNo);
                lc->selectenv(EnvbuttonNo);
            }
            if (mgc) mgc->StartButtonHandler();
            break;
        default:
            break;
    }
}

ZV_COMPONENT(doubleTap) {
    ZV_FIELDS(noOfTapes, My_pressed, tapDelay, doublepressed, mc, mgc, lc, ModebuttonNo, EnvbuttonNo,
              levelbuttonNo, screenCount);
    ZV_HANDLERS(btn_click, SetDPressedToZero);
}
