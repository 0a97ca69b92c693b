#pragma once
// A missile that steers at the enemy once within 70 units and cruises on its own axes before.
#include "platform/physics/physics.h"

class playerControler;

class HomingMissile : public zv::Component {
  public:
    zv::Ref<zv::Object> target;  // transform of the enemy
    zv::Ref<zv::Rigidbody> rocketRigidbody;
    float turn = 5;  // degrees per physics step
    float speed = 60;  // units per second
    zv::Ref<zv::Object> Player;  // the target vehicle
    float dist = 0;
    zv::Ref<playerControler> pc;
    float vx = 0, vy = 0, vz = 0;  // cruise velocity along its own axes, units per second

    static constexpr float kSteerRange = 70;

    void onEnable() override;
    void fixedUpdate() override;
};
