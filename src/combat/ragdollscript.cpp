#include "combat/ragdollscript.h"

#include <vector>

#include "platform/physics/physics.h"
#include "platform/scene/registry.h"

namespace {
void setKinematic(zv::Object& o, bool k) {
    std::vector<zv::Rigidbody*> bodies;
    o.getComponentsInChildren(bodies, true);
    for (zv::Rigidbody* b : bodies)
        b->isKinematic = k;
}
}  // namespace

void ragdollscript::awake() {
    std::vector<zv::Rigidbody*> bodies;
    object().getComponentsInChildren(bodies, true);
    poses_.clear();
    poses_.reserve(bodies.size());
    for (zv::Rigidbody* b : bodies)
        poses_.push_back({b, b->transform().localPosition(), b->transform().localRotation()});
}

void ragdollscript::start() {
    anm = object().getComponentInChildren<zv::Animator>(true);
    setKinematic(object(), true);
}

void ragdollscript::onEnable() {
    if (!thrown_) return;
    thrown_ = false;
    for (const Pose& p : poses_) {
        zv::Rigidbody* b = p.body.get();
        if (!b) continue;
        b->isKinematic = true;
        b->setVelocity({});
        b->setAngularVelocity({});
        b->transform().setLocalPosition(p.position);
        b->transform().setLocalRotation(p.rotation);
    }
    zv::setEnabled(anm, true);
}

void ragdollscript::btnclick() {
    zv::setEnabled(anm, false);
    setKinematic(object(), false);
    thrown_ = true;
}

ZV_COMPONENT(ragdollscript) {
    ZV_FIELDS(anm);
    ZV_HANDLERS(btnclick);
}
