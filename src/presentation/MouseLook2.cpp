/*
 * Freezes the body's rotation in start(), so physics does not turn it against the pointer, then
 * adds drags to yaw and pitch.
 */
#include "presentation/MouseLook2.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/registry.h"
#include "presentation/CameraOrbit.h"

void MouseLook2::start() {
    if (auto* body = getComponent<zv::Rigidbody>())
        body->setConstraints(body->constraints | zv::Freeze::Rotation);
}

void MouseLook2::update() {
    if (!zv::Input::pointerHeld() || zv::Input::pointerOverUI()) return;
    zv::Vec2 d = mouse_axes::pointer();
    if (axes == MouseX) {
        transform().rotate({0, d.x * sensitivityX, 0});
        return;
    }
    // Pitch is summed here and not read back, since Euler angles may return -10 as 350, which the
    // clamp would push to maximumY.
    rotationY = std::clamp(rotationY + d.y * sensitivityY, minimumY, maximumY);
    float yaw = transform().localEulerAngles().y + (axes == MouseXAndY ? d.x * sensitivityX : 0);
    transform().setLocalEulerAngles({-rotationY, yaw, 0});
}

ZV_COMPONENT(MouseLook2) {
    ZV_FIELDS(axes, sensitivityX, sensitivityY, minimumX, maximumX, minimumY, maximumY, rotationY);
}
