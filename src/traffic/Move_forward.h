#pragma once
// Drives an object forward, gathering speed up to 10 units per second.
#include "platform/object/object.h"

class Move_forward : public zv::Component {
  public:
    float speed = 0;  // units per second

    void fixedUpdate() override;
};
