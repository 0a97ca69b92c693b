/*
 * Taps add up in My_pressed until update() finds noOfTapes of them and restarts the count, or a
 * delayed reset from an earlier tap clears it.
 */
#include "menus/DobuleTouch.h"

#include "platform/scene/registry.h"
#include "platform/services/log.h"

void DobuleTouch::btn_click() {
    ++My_pressed;
    invoke("SetDPressedToZero", tapDelay);
}

void DobuleTouch::SetDPressedToZero() {
    My_pressed = 0;
}

void DobuleTouch::update() {
    if (My_pressed < noOfTapes) return;
    My_pressed = 0;
    doublepressed = true;
    zv::log("True");
}

ZV_COMPONENT(DobuleTouch) {
    ZV_FIELDS(noOfTapes, My_pressed, tapDelay, doublepressed);
    ZV_HANDLERS(btn_click, SetDPressedToZero);
}
