/*
 * Orbits a target at a steady rate while no pointer is held; a moving drag reverses the turn and
 * shifts the height. The length of the drag doesn't change the speed, which comes from fixed rates
 * times deltaTime.
 */
#include "presentation/cam_routation.h"

#include "platform/input/input.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"

void cam_routation::update() {
    zv::Object* t = target.get();
    if (!t) return;
    zv::Vec3 centre = t->transform().position();
    float dt = zv::Time::deltaTime();
    if (!zv::Input::pointerHeld()) {
        transform().rotateAround(centre, zv::Vec3::up(), 10 * dt);
        return;
    }
    zv::Vec2 d = zv::Input::state().pointerDelta;
    if (d.x == 0 && d.y == 0) return;  // a finger resting: not moving
    transform().rotateAround(centre, zv::Vec3::up(), -100 * dt);
    float v = -d.y * sensitivityY * dt;  // the pointer's y runs down the screen: up is positive
    if (!invertY) v = -v;
    float height = transform().position().y;
    float b = 0;
    // Only the sign of v counts here. The limits are tested before the move, so the last step can
    // end slightly past them.
    if (v > 0 && height < 10)
        b = 5;
    else if (v < 0 && height > -1)
        b = -5;
    else
        return;
    // The height moves by b * dt here and by 2 * b * dt below, so b = 5 climbs 15 units a second.
    transform().translate({0, b * dt, 0}, zv::Space::World);
    zv::Vec3 p = transform().position();
    transform().setPosition({p.x, p.y + 2 * b * dt, p.z});
    transform().lookAt(centre);
}

ZV_COMPONENT(cam_routation) {
    ZV_FIELDS(sensitivityX, sensitivityY, invertX, invertY, target);
}
