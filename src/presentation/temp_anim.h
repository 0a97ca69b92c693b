#pragma once
// Lowers its animator's "race" flag on request.
#include "platform/object/object.h"
#include "platform/render/visuals.h"

class temp_anim : public zv::Component {
  public:
    zv::Ref<zv::Animator> anim;
    void start() override { anim = getComponent<zv::Animator>(); }
    void anim_setter() {
        if (anim) anim->setBool("race", false);
    }
};
