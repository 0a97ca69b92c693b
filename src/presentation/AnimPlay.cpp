/*
 * Caches the animator, clip player and target in start(); each update() with `move` set then takes
 * one AnimPlay1 step and raises the waving flag, which is lowered in start() alone.
 */
#include "presentation/AnimPlay.h"

#include "platform/scene/registry.h"
#include "presentation/AnimPlay1.h"

void AnimPlay::start() {
    anmtr = getComponent<zv::Animator>();
    anim = getComponent<zv::ClipPlayer>();
    target = zv::find("Target");
    if (zv::Animator* a = anmtr.get()) a->setBool("isWaving", false);
}

void AnimPlay::update() {
    if (!move) return;
    AnimPlay1::stepTowards(transform(), target, speed);
    if (zv::Animator* a = anmtr.get()) a->setBool("isWaving", true);
}

void AnimPlay::walking() {
    if (zv::ClipPlayer* c = anim.get()) c->play();
}

ZV_COMPONENT(AnimPlay) {
    ZV_FIELDS(anmtr, anim, target, move, speed);
    ZV_HANDLERS(walking);
}
