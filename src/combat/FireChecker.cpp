/*
 * Shows or hides the fire by the shared Fire_destroyed state. The flag latches, so a destruction
 * lasting many updates adds one to the kill count, and it clears afterwards.
 */
#include "combat/FireChecker.h"

#include "combat/My_bullet_detection.h"
#include "platform/object/statics.h"
#include "platform/scene/registry.h"

void FireChecker::start() {
    enemies_killed = 0;
}

void FireChecker::update() {
    zv::Object* f = fire.get();
    if (!f) return;
    if (My_bullet_detection::Fire_destroyed) {
        f->setActive(true);
        if (!flag) {
            enemies_killed += 1;
            flag = true;
        }
    } else {
        f->setActive(false);
        flag = false;
    }
}

ZV_COMPONENT(FireChecker) {
    ZV_FIELDS(fire, flag);
}
ZV_STATICS(FireChecker, enemies_killed)
