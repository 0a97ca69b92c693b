/*
 * Backs the camera off along its own forward axis in start(), which puts the target straight
 * ahead, then circles the vertical axis through the target in lateUpdate(), one round in 36 s.
 */
#include "presentation/RotateAroundCar.h"

#include "platform/loop/time.h"
#include "platform/scene/registry.h"

void RotateAroundCar::start() {
    zv::Vec3 e = transform().eulerAngles();
    x = e.y;
    y = e.x;
    z = e.z;
    if (zv::Object* t = target.get())
        transform().setPosition(t->transform().position() +
                                transform().rotation() * zv::Vec3{0, 0, -distance});
}

void RotateAroundCar::lateUpdate() {
    if (zv::Object* t = target.get())
        transform().rotateAround(t->transform().position(), zv::Vec3::up(), 10 * zv::Time::deltaTime());
}

ZV_COMPONENT(RotateAroundCar) {
    ZV_FIELDS(target, distance, xsign, x, y, z);
}
