/*
 * Follows the chosen target in lateUpdate() with the step shared through SmoothFollow1.
 * ChangeCamera() swaps the distance and height that step uses.
 */
#include "presentation/SmoothFollow.h"

#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "presentation/SmoothFollow1.h"

void SmoothFollow::start() {
    if (zv::Object* m = zv::findWithTag("MainCamera")) {
        follow = m->getComponent<SmoothFollow>();
        cam = m->getComponent<SmoothFollow>();
    }
}

zv::Object* SmoothFollow::followed() const {
    // Checked while still signed: a negative index would turn into a huge size_t.
    if (a < 0 || a >= static_cast<int>(target.size())) return nullptr;
    return target[static_cast<size_t>(a)].get();
}

void SmoothFollow::lateUpdate() {
    if (zv::Object* t = followed())
        SmoothFollow1::followStep(transform(), t->transform(), distance, height, rotationDamping,
                                  heightDamping);
}

void SmoothFollow::ChangeCamera() {
    // The declared distance and height hold until the first call, which sets 10 and 2.7; the next
    // sets 7 and 2.75.
    if (currentCamera == 1) {
        currentCamera = 2;
        distance = 10;
        height = 2.7f;
        zv::log("Camera");
    } else if (currentCamera == 2) {
        currentCamera = 1;
        distance = 7;
        height = 2.75f;
    }
}

void SmoothFollow::firstView() {
    // Turns off the component that start() found on the "MainCamera" object, which need not be
    // this one.
    zv::setEnabled(cam, false);
}

ZV_COMPONENT(SmoothFollow) {
    ZV_FIELDS(currentCamera, a, target, distance, height, rotationDamping, heightDamping, follow, cam);
    ZV_HANDLERS(ChangeCamera, firstView);
}
