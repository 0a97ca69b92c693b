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

void ragdollscript::start() {
    anm = object().getComponentInChildren<zv::Animator>(true);
    setKinematic(object(), true);
}

void ragdollscript::btnclick() {
    zv::setEnabled(anm, false);
    setKinematic(object(), false);
}

ZV_COMPONENT(ragdollscript) {
    ZV_FIELDS(anm);
    ZV_HANDLERS(btnclick);
}
