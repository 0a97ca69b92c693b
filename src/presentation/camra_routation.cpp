#include "presentation/camra_routation.h"

#include <cmath>

#include "platform/input/input.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "presentation/CameraOrbit.h"

void camra_routation::update() {
    zv::Object* p = player.get();
    if (!p) return;
    zv::Vec3 centre = p->transform().position();
    // The pointer's movement this frame in axis units, as a drag turns every showroom camera: the
    // position itself turned the camera hundreds of degrees a frame.
    zv::Vec2 at = mouse_axes::pointer();
    if (zv::Input::pointerDown()) f_difX = 0;
    if (zv::Input::pointerHeld()) {
        // The last values are stored negated, as the rule has them: the sign tests compare against them.
        f_difX = std::abs(f_lastX - at.x);
        if (f_lastX < at.x) {
            i_direction = -1;
            transform().rotateAround(centre, zv::Vec3::up(), f_difX);
        } else if (f_lastX > at.x) {
            i_direction = 1;
            transform().rotateAround(centre, zv::Vec3::up(), -f_difX);
        }
        steps = 0;
        f_lastX = -at.x;
        f_difY = std::abs(f_lastY - at.y);
        if (f_lastY > at.y)
            transform().rotateAround(centre, zv::Vec3::right(), -f_difY);
        else if (f_lastY < at.y)
            transform().rotateAround(centre, zv::Vec3::right(), f_difY);
        steps = 0;
        f_lastY = -at.y;
    } else {
        if (f_difX > 0.5f) f_difX -= 0.05f;
        if (f_difX < 0.5f) f_difX += 0.05f;
        if (f_difY > 0.5f) f_difY -= 0.05f;
        if (f_difY < 0.5f) f_difY += 0.05f;
        if (steps >= 500) f_difX = f_difY = 0;
        steps += 1;
    }
    transform().lookAt(centre);
}

void camra_routation::fixedUpdate() {
    zv::Object* p = player.get();
    if (!p) return;
    transform().lookAt(p->transform().position());
    transform().translate(zv::Vec3::right() * zv::Time::deltaTime(), zv::Space::Self);
}

ZV_COMPONENT(camra_routation) {
    ZV_FIELDS(turnSpeed, player, offset, f_lastX, f_difX, f_lastY, f_difY, f_steps, i_direction, steps);
}
