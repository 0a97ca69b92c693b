/*
 * Keeps the camera on a sphere around its target. Drags or the target's heading set the angles,
 * the wheel sets the distance, and lateUpdate() rebuilds rotation and position from these stored
 * values. The angles start from the current pose, so the view does not jump.
 */
#include "presentation/CameraOrbit.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"

namespace mouse_axes {
zv::Vec2 pointer() {
    zv::Vec2 d = zv::Input::state().pointerDelta;
    return {d.x * kPerPixel, -d.y * kPerPixel};
}
float scroll() {
    return zv::Input::scroll() * kPerNotch;
}
bool anyDrivingAxis() {
    using zv::Control;
    for (Control c : {Control::Accelerate, Control::Brake, Control::Left, Control::Right})
        if (zv::Input::getKey(c)) return true;
    return std::abs(zv::Input::acceleration().x) > 0.05f;
}
}  // namespace mouse_axes

float CameraOrbit::ClampAngle(float angle, float min, float max) {
    // Takes off one turn at most before the clamp: 370 becomes 10.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

void CameraOrbit::start() {
    zv::Vec3 e = transform().eulerAngles();
    // Yaw is the turn about y and pitch the turn about x, hence the crossed names.
    xDeg = e.y;
    yDeg = e.x;
    currentDistance = desiredDistance = correctedDistance = distance;
}

void CameraOrbit::lateUpdate() {
    zv::Object* t = target.get();
    if (!t) return;
    float dt = zv::Time::deltaTime();
    if (zv::Input::pointerHeld()) {
        if (zv::Input::pointerOverUI()) return;  // a drag on a button is the button's
        zv::Vec2 d = mouse_axes::pointer();
        // The drag already covers the whole frame, so a fixed 0.02 scales it, not dt: 10 pixels
        // give 1 axis unit, and 1 × 200 × 0.02 turns 4 degrees.
        xDeg += d.x * xSpeed * 0.02f;
        yDeg -= d.y * ySpeed * 0.02f;
    } else if (mouse_axes::anyDrivingAxis()) {
        xDeg = zv::lerpAngle(transform().eulerAngles().y, t->transform().eulerAngles().y,
                             rotationDampening * dt);
    }
    yDeg = ClampAngle(yDeg, yMinLimit, yMaxLimit);
    zv::Quat rotation = zv::Quat::euler({yDeg, xDeg, 0});
    // The step grows with the distance: at 10 units, one notch in a 0.02 s frame moves 0.1 × 0.02
    // × 40 × 10 = 0.8.
    desiredDistance -= mouse_axes::scroll() * dt * zoomRate * std::abs(desiredDistance);
    desiredDistance = std::clamp(desiredDistance, minDistance, maxDistance);
    correctedDistance = desiredDistance;
    currentDistance = std::clamp(zv::lerp(currentDistance, correctedDistance, dt * zoomDampening),
                                 minDistance, maxDistance);
    transform().setRotation(rotation);
    // Backing off along the rotated forward axis keeps the orbit centre straight ahead,
    // `targetHeight` above the target.
    transform().setPosition(t->transform().position() - rotation * zv::Vec3::forward() * currentDistance +
                            zv::Vec3{0, targetHeight, 0});
}

ZV_COMPONENT(CameraOrbit) {
    ZV_FIELDS(target, targetHeight, distance, maxDistance, minDistance, xSpeed, ySpeed, yMinLimit, yMaxLimit,
              zoomRate, rotationDampening, zoomDampening, xDeg, yDeg, currentDistance, desiredDistance,
              correctedDistance);
}
