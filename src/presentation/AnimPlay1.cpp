/*
 * Looks up the clip player and the tagged target once in start(), then steps towards that target
 * in update() while `move` is set.
 */
#include "presentation/AnimPlay1.h"

#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"

void AnimPlay1::stepTowards(zv::Transform& self, const zv::Ref<zv::Object>& target, float speed) {
    // The target's position is read on each call, so a moving target is chased. Speed 3 and a 0.02
    // s frame allow 0.06 m.
    if (zv::Object* t = target.get())
        self.setPosition(
            zv::moveTowards(self.position(), t->transform().position(), speed * zv::Time::deltaTime()));
}

void AnimPlay1::start() {
    anim = getComponent<zv::ClipPlayer>();
    target = zv::findWithTag("target");
    zv::log("target find ho rha ha");
}

void AnimPlay1::update() {
    if (move) stepTowards(transform(), target, speed);
}

void AnimPlay1::walking() {
    if (zv::ClipPlayer* c = anim.get()) c->play();
}

ZV_COMPONENT(AnimPlay1) {
    ZV_FIELDS(anim, target, move, speed);
    ZV_HANDLERS(walking);
}
