/*
 * Gains 0.6 per update below 40 and loses 0.6 otherwise, so the speed hovers there.
 */
#include "combat/BarrelGunScriptGarage.h"

#include "platform/scene/registry.h"

void BarrelGunScriptGarage::update() {
    if (speed < 40)
        speed += 0.6f;
    else if (speed > 0)
        speed -= 0.6f;
    transform().rotateAround(transform().position(), transform().up(), speed);
}

ZV_COMPONENT(BarrelGunScriptGarage) {
    ZV_FIELDS(speed);
}
