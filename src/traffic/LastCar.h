#pragma once
// Mirrors the health of the enemy vehicle that is homed on.
#include "platform/object/object.h"

class LastCar : public zv::Component {
  public:
    zv::Ref<zv::Object> EnemyCar;
    float health = 100;

    void start() override;
    void update() override;
};
