#pragma once
// A road-edge barrier volume that pushes both the player's vehicle and the chase car back onto the road.
#include "platform/object/object.h"
#include "platform/physics/physics.h"
#include "traffic/BarrierCollisionProtector.h"

class PlayerBarrierCollisionProtector : public zv::Component {
  public:
    using CollisionSide = BarrierCollisionProtector::CollisionSide;

    CollisionSide collisionSide = CollisionSide::Left;
    zv::Ref<zv::Rigidbody> playerRigid;  // the body pushed last

    static constexpr float kPlayerPush = 10;  // newton-seconds
    static constexpr float kChasePush = 100;

    void onTriggerStay(zv::Collider& other) override;
};
