/*
 * Looks its target up by tag once in start, then turns to that object's current position on each
 * update for as long as the reference resolves.
 */
#pragma once
// Faces the object tagged "Car".
#include "platform/object/object.h"

class lookk : public zv::Component {
  public:
    zv::Ref<zv::Object> look;
    void start() override { look = zv::findWithTag("Car"); }
    void update() override {
        if (zv::Object* o = look.get()) transform().lookAt(o->transform().position());
    }
};
