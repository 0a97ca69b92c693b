/*
 * Adds 0.05 to speed per physics step, about 200 steps from rest to 10, then moves the object.
 */
#include "traffic/Move_forward.h"

#include "platform/loop/time.h"
#include "platform/scene/registry.h"

void Move_forward::fixedUpdate() {
    if (speed < 10) speed += 0.05f;  // per physics step
    transform().translate(zv::Vec3::forward() * (speed * zv::Time::deltaTime()), zv::Space::Self);
}

ZV_COMPONENT(Move_forward) {
    ZV_FIELDS(speed);
}
