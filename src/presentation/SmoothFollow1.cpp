/*
 * Trails a target from behind and above, easing yaw and height while the horizontal distance is
 * set afresh each step. start looks the target up by tag, lateUpdate hands the current fields to
 * the static followStep, and ChangeCamera swaps the distance and height that the next step reads.
 */
#include "presentation/SmoothFollow1.h"

#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"

void SmoothFollow1::start() {
    if (zv::Object* m = zv::find("MainCamera")) {
        follow = m->getComponent<SmoothFollow1>();
        cam = m->getComponent<SmoothFollow1>();
    }
    // If nothing carries the tag, a target given in scene data stays in place.
    if (zv::Object* v = zv::findWithTag("View")) target = v;
}

void SmoothFollow1::followStep(zv::Transform& self, const zv::Transform& t, float distance, float height,
                               float rotationDamping, float heightDamping) {
    float dt = zv::Time::deltaTime();
    // The blend factor is damping times dt: 3 at a dt of 0.02 closes 6 % of the gap this frame,
    // and 0 keeps the present yaw.
    float yaw = zv::lerpAngle(self.eulerAngles().y, t.eulerAngles().y, rotationDamping * dt);
    float y = zv::lerp(self.position().y, t.position().y + height, heightDamping * dt);
    // The offset turns with yaw alone, so the target's pitch and roll don't swing the camera; the
    // height it yields is replaced by y.
    zv::Vec3 p = t.position() - zv::Quat::euler({0, yaw, 0}) * zv::Vec3::forward() * distance;
    p.y = y;
    self.setPosition(p);
    self.lookAt(t.position());
}

void SmoothFollow1::lateUpdate() {
    if (zv::Object* t = target.get())
        followStep(transform(), t->transform(), distance, height, rotationDamping, heightDamping);
}

void SmoothFollow1::ChangeCamera() {
    if (currentCamera == 1) {
        currentCamera = 2;
        distance = 18;
        height = 8;
        zv::log("Camera");
    } else if (currentCamera == 2) {
        currentCamera = 1;
        distance = 10;
        height = 5;
    }
}

ZV_COMPONENT(SmoothFollow1) {
    ZV_FIELDS(currentCamera, c, target, distance, height, rotationDamping, heightDamping, follow, cam);
    ZV_HANDLERS(ChangeCamera);
}
