#pragma once
// Sits at a fixed offset behind its target (position = target − offset).
#include "platform/object/object.h"

class FollowCamera : public zv::Component {
  public:
    zv::Ref<zv::Object> target;
    zv::Vec3 offset;
    void update() override {
        if (zv::Object* t = target.get()) transform().setPosition(t->transform().position() - offset);
    }
};
