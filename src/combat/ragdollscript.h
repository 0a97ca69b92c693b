#pragma once
#include "platform/object/object.h"
#include "platform/render/visuals.h"

// Turns a character into a ragdoll on request; until then its bodies follow the animation.
class ragdollscript : public zv::Component {
  public:
    zv::Ref<zv::Animator> anm;

    void start() override;
    void btnclick();
};
