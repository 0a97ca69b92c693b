#pragma once
// A wheel spinner at its own rate, degrees per frame.
#include "platform/object/object.h"

class TyreRotate1 : public zv::Component {
  public:
    float speed = 20;  // degrees per frame
    void update() override;
};
