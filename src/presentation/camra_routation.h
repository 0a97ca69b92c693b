#pragma once
// A drag-to-orbit showroom camera around `player`, drifting sideways between drags.
#include "platform/object/object.h"

class camra_routation : public zv::Component {
  public:
    float turnSpeed = 1;
    zv::Ref<zv::Object> player;
    zv::Vec3 offset;
    float f_lastX = 0, f_difX = 0.5f, f_lastY = 0, f_difY = 0.5f;
    int f_steps = 0, i_direction = 1, steps = 0;

    void update() override;
    void fixedUpdate() override;
};
