#pragma once
// A turntable camera: placed `distance` in front of its own view of the target, it circles at 10°/s.
#include "platform/object/object.h"

class RotateAroundCar : public zv::Component {
  public:
    zv::Ref<zv::Object> target;
    float distance = 10;
    int xsign = 1;
    float x = 0, y = 0, z = 0;

    void start() override;
    void lateUpdate() override;
};
