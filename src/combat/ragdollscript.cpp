/*
 * Switches an object between its animator and loose physics bodies. awake() records each body's
 * local pose, btnclick() stops the animator and frees the bodies, and the next onEnable() puts the
 * recorded poses back.
 */
#include "combat/ragdollscript.h"

#include <vector>

#include "platform/physics/physics.h"
#include "platform/scene/registry.h"

void ragdollscript::setKinematic(bool k) {
    bodies_.clear();
    object().getComponentsInChildren(bodies_, true);
    for (zv::Rigidbody* b : bodies_)
        b->isKinematic = k;
}

void ragdollscript::awake() {
    bodies_.clear();
    object().getComponentsInChildren(bodies_, true);
    poses_.clear();
    poses_.reserve(bodies_.size());
    for (zv::Rigidbody* b : bodies_)
        poses_.push_back({b, b->transform().localPosition(), b->transform().localRotation()});
}

void ragdollscript::start() {
    anm = object().getComponentInChildren<zv::Animator>(true);
    setKinematic(true);
}

void ragdollscript::onEnable() {
    // Without a throw there is nothing to undo, so an ordinary enable leaves the bodies alone.
    if (!thrown_) return;
    thrown_ = false;
    for (const Pose& p : poses_) {
        zv::Rigidbody* b = p.body.get();
        if (!b) continue;
        b->isKinematic = true;
        // Clears the motion left from the throw, so it does not carry over into the next one.
        b->setVelocity({});
        b->setAngularVelocity({});
        b->transform().setLocalPosition(p.position);
        b->transform().setLocalRotation(p.rotation);
    }
    zv::setEnabled(anm, true);
}

void ragdollscript::btnclick() {
    zv::setEnabled(anm, false);
    setKinematic(false);
    thrown_ = true;
}

ZV_COMPONENT(ragdollscript) {
    ZV_FIELDS(anm);
    ZV_HANDLERS(btnclick);
}
