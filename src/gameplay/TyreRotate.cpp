/*
 * Turns the object about its own x axis each unpaused frame: a base of 10 plus a vehicle speed of
 * 40 gives 50 degrees.
 */
#include "gameplay/TyreRotate.h"

#include "gameplay/UI_Controller.h"
#include "gameplay/playerControler.h"
#include "platform/scene/registry.h"

void TyreRotate::update() {
    if (UI_Controller::GamePaused) return;
    float vehicle = pc ? pc->speed : 0;
    transform().rotate({speed + vehicle, 0, 0}, zv::Space::Self);
}

ZV_COMPONENT(TyreRotate) {
    ZV_FIELDS(speed, pc);
}
