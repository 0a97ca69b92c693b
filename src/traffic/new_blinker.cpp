/*
 * Two 0.2 s timers, started 0.1 s apart, alternately show and hide the object.
 */
#include "traffic/new_blinker.h"

#include "platform/scene/registry.h"

void new_blinker::start() {
    invokeRepeating("LightsOn", 0.1f, 0.2f);
    invokeRepeating("LightsOff", 0.2f, 0.2f);
}

ZV_COMPONENT(new_blinker) {
    ZV_FIELDS(lights);
    ZV_HANDLERS(LightsOn, LightsOff);
}
