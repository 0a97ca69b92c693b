/*
 * Scales the turn by deltaTime, so the spin rate doesn't depend on the frame rate.
 */
#include "presentation/rotate_itself.h"

#include "platform/loop/time.h"
#include "platform/scene/registry.h"

void rotate_itself::update() {
    transform().rotate(zv::Vec3::up(), speed * zv::Time::deltaTime());
}

ZV_COMPONENT(rotate_itself) {
    ZV_FIELDS(speed);
}
