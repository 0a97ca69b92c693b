#pragma once
// A spinner that turns about 128 degrees when its screen starts and stops. It loads nothing.
#include "platform/object/object.h"

class NextLoading1 : public zv::Component {
  public:
    float rotateSpeed = 200;  // degrees per second

    void start() override;
    void update() override;
};
