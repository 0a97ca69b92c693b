#pragma once
#include "platform/object/object.h"

// A wheel spinner that follows the vehicle's speed, degrees per frame.
class playerControler;
class TyreRotate : public zv::Component {
  public:
    float speed = 10;  // degrees per frame
    zv::Ref<playerControler> pc;
    void update() override;
};
