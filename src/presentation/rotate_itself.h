#pragma once
// Spins about its up axis, `speed` degrees a second (coins).
#include "platform/object/object.h"

class rotate_itself : public zv::Component {
  public:
    float speed = 360;
    void update() override;
};
