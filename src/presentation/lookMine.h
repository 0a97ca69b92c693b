#pragma once
// Faces the object the scene gives it.
#include "platform/object/object.h"

class lookMine : public zv::Component {
  public:
    zv::Ref<zv::Object> look;
    void update() override {
        if (zv::Object* o = look.get()) transform().lookAt(o->transform().position());
    }
};
