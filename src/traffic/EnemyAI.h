#pragma once
// An enemy vehicle: health for the player's weapons, and ramming traffic cars out of the road.
#include "platform/object/object.h"
#include "platform/physics/physics.h"
#include "platform/render/visuals.h"

class EnemyAI : public zv::Component {
  public:
    float health = 100;
    float power_forward = 100;  // newtons along its forward axis, for one physics step
    float power_up = 100;  // newtons along its up axis; half of it is applied
    float torque = 100;  // newton-metres about its up axis, times turn
    float turn = 360;
    zv::Ref<zv::Animator> anim_don;  // "flip": set when the weapons destroy it
    zv::Ref<zv::Object> enemy;  // the traffic car last rammed
    zv::Ref<zv::Rigidbody> rb;
    zv::Ref<zv::BoxCollider> bc;

    void start() override;
    void onEnable() override;
    void onCollisionEnter(zv::Collision& c) override;
    // World height it was spawned at, on its wheels: where a revival puts it back, since the traffic pool
    // re-places a car at its own height and the car's height is frozen.
    float rideHeight() const { return rideHeight_; }

  private:
    float rideHeight_ = 0.8f;  // metres, until it starts
};
