/*
 * Scales the turn by frame time, so its rate doesn't depend on frame rate.
 */
#include "combat/BomdRotate.h"

#include "platform/loop/time.h"
#include "platform/scene/registry.h"

void BomdRotate::update() {
    if (zv::Object* b = bomb.get())
        transform().rotateAround(b->transform().position(), zv::Vec3::up(), 100 * zv::Time::deltaTime());
}

ZV_COMPONENT(BomdRotate) {
    ZV_FIELDS(bomb);
}
