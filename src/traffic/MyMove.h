#pragma once
// Moves an object along its own axes, forward at the player's speed plus 60.
#include "platform/object/object.h"

class playerControler;

class MyMove : public zv::Component {
  public:
    float xspeed = 0, yspeed = 0, zspeed = 0;  // units per second along its own axes
    zv::Ref<playerControler> pc;

    static constexpr float kLead = 60;  // units per second faster than the player

    void start() override;
    void update() override;
};
