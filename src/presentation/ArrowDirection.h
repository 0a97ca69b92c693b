#pragma once
// Points at its start target until `collide` is cleared, then at its end target.
#include "platform/object/object.h"

class ArrowDirection : public zv::Component {
  public:
    bool collide = true;
    zv::Ref<zv::Object> target_start, target_end;
    void update() override {
        if (zv::Object* t = (collide ? target_start : target_end).get())
            transform().lookAt(t->transform().position(), zv::Vec3::up());
    }
};
