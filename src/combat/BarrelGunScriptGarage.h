#pragma once
#include "platform/object/object.h"

// The garage's barrel: always spinning at about 40 degrees per frame.
class BarrelGunScriptGarage : public zv::Component {
  public:
    float speed = 0;  // degrees per frame

    void update() override;
};
