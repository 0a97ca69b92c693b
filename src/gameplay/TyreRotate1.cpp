/*
 * Turns the object about its own x axis by a fixed step in each unpaused frame.
 */
#include "gameplay/TyreRotate1.h"

#include "gameplay/UI_Controller.h"
#include "platform/scene/registry.h"

void TyreRotate1::update() {
    if (UI_Controller::GamePaused) return;
    transform().rotate({speed, 0, 0}, zv::Space::Self);
}

ZV_COMPONENT(TyreRotate1) {
    ZV_FIELDS(speed);
}
