#pragma once
// A road-edge barrier volume that pushes the chase car back onto the road and asks it to change lane.
#include "platform/object/object.h"
#include "platform/physics/physics.h"

class BarrierCollisionProtector : public zv::Component {
  public:
    enum class CollisionSide { Left = 0, Right = 1 };

    CollisionSide collisionSide = CollisionSide::Left;
    zv::Ref<zv::Rigidbody> playerRigid;  // the first chase car seen; kept once set

    static constexpr float kPush = 10;  // newton-seconds toward the road

    void onTriggerStay(zv::Collider& other) override;
};

namespace traffic {
// Pushes a body toward the road from the barrier on `side` and stops its sideways slide and its yaw and
// roll, keeping pitch.
void pushFromBarrier(zv::Rigidbody& body, BarrierCollisionProtector::CollisionSide side, float impulse);
}  // namespace traffic
