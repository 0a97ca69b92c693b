#pragma once
// Keeps its world rotation whatever its parent does.
#include "platform/object/object.h"

class RoationFix : public zv::Component {
  public:
    zv::Quat rotation;
    void awake() override { rotation = transform().rotation(); }
    void lateUpdate() override { transform().setRotation(rotation); }
};
