/*
 * While a chase car's collider stays in the volume, each trigger callback requests a lane change
 * and gives the remembered body an impulse away from the barrier. The push is a free function
 * because PlayerBarrierCollisionProtector uses it too, with its own strengths.
 */
#include "traffic/BarrierCollisionProtector.h"

#include "core/Tags.h"
#include "platform/scene/registry.h"
#include "traffic/TrafficCar.h"

namespace traffic {
void pushFromBarrier(zv::Rigidbody& body, BarrierCollisionProtector::CollisionSide side, float impulse) {
    zv::Vec3 right = body.transform().right();
    // A barrier on the right pushes against the body's right axis: an impulse of 10 becomes -10
    // along it.
    float dir = side == BarrierCollisionProtector::CollisionSide::Right ? -1.0f : 1.0f;
    body.addForce(right * (impulse * dir), zv::ForceMode::Impulse);
    zv::Vec3 v = body.velocity();
    body.setVelocity({0, v.y, v.z});
    body.setAngularVelocity({body.angularVelocity().x, 0, 0});
}
}  // namespace traffic

void BarrierCollisionProtector::onTriggerStay(zv::Collider& other) {
    zv::Object& o = other.object();
    if (!o.compareTag(Tag::enemy_don)) return;
    zv::Transform* parent = o.transform().parent();
    if (!parent) return;  // a chase car's collider sits under the car that carries its body
    if (!playerRigid) playerRigid = parent->object().getComponent<zv::Rigidbody>();
    // Repeated calls do not stack: ChangeLines returns at once while a change is under way.
    if (TrafficCar* car = parent->object().getComponent<TrafficCar>()) car->ChangeLines();
    if (zv::Rigidbody* rb = playerRigid.get()) traffic::pushFromBarrier(*rb, collisionSide, kPush);
}

ZV_COMPONENT(BarrierCollisionProtector) {
    ZV_FIELDS(collisionSide, playerRigid);
}
