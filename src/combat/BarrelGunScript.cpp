/*
 * Adds 0.6 to the speed each update while the gun's chalja is set, otherwise slows; a missing gun
 * counts as released.
 */
#include "combat/BarrelGunScript.h"

#include "combat/My_Shooting_bullet.h"
#include "platform/scene/registry.h"

void BarrelGunScript::update() {
    My_Shooting_bullet* m = msb.get();
    if (m && m->chalja) {
        if (speed < 40) speed += 0.6f;
    } else if (speed > 0) {
        speed -= 0.6f;
    }
    transform().rotateAround(transform().position(), transform().up(), speed);
}

ZV_COMPONENT(BarrelGunScript) {
    ZV_FIELDS(msb, speed);
}
