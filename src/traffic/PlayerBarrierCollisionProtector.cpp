#include "traffic/PlayerBarrierCollisionProtector.h"

#include "core/Tags.h"
#include "platform/scene/registry.h"

// The body pushed is the one in the volume now: a single remembered body would let whichever of the
// player and the chase car came first take every later push.
void PlayerBarrierCollisionProtector::onTriggerStay(zv::Collider& other) {
    zv::Object& o = other.object();
    if (o.compareTag(Tag::Player)) {
        zv::Rigidbody* rb = o.getComponent<zv::Rigidbody>();
        if (!rb) rb = other.attachedRigidbody();
        if (rb) {
            playerRigid = rb;
            traffic::pushFromBarrier(*rb, collisionSide, kPlayerPush);
        }
    }
    if (o.compareTag(Tag::enemy_don)) {
        zv::Transform* parent = o.transform().parent();
        zv::Rigidbody* rb = parent ? parent->object().getComponent<zv::Rigidbody>() : nullptr;
        if (rb) {
            playerRigid = rb;
            traffic::pushFromBarrier(*rb, collisionSide, kChasePush);
        }
    }
}

ZV_COMPONENT(PlayerBarrierCollisionProtector) {
    ZV_FIELDS(collisionSide, playerRigid);
}
