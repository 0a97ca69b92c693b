/*
 * Walks towards a target that start() does not look up, and queues des() by name, so the object
 * goes after kLife seconds whether or not it has arrived.
 */
#include "presentation/AnimPlay2.h"

#include "platform/scene/registry.h"
#include "presentation/AnimPlay1.h"

void AnimPlay2::start() {
    anim = getComponent<zv::ClipPlayer>();
    invoke("des", kLife);
}

void AnimPlay2::update() {
    if (move) AnimPlay1::stepTowards(transform(), target, speed);
}

void AnimPlay2::walking() {
    if (zv::ClipPlayer* c = anim.get()) c->play();
}

void AnimPlay2::des() {
    zv::destroy(&object());
}

ZV_COMPONENT(AnimPlay2) {
    ZV_FIELDS(anim, target, move, speed);
    ZV_HANDLERS(walking, des);
}
