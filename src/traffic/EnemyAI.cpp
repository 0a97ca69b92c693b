#include "traffic/EnemyAI.h"

#include "core/Tags.h"
#include "gameplay/My_Constants.h"
#include "platform/scene/registry.h"
#include "traffic/TrafficCar.h"
#include "traffic/traffic_rules.h"

void EnemyAI::start() {
    if (anim_don) anim_don->setBool(AnimFlag::flip, false);
    health = 100;
    rideHeight_ = transform().position().y;
}

// A destroyed enemy is revived by deactivating it, and comes back when the traffic pool places it again:
// it must not drive on flipped over.
void EnemyAI::onEnable() {
    if (anim_don) anim_don->setBool(AnimFlag::flip, false);
}

void EnemyAI::onCollisionEnter(zv::Collision& c) {
    zv::Object* car = c.object;
    if (!car || !car->compareTag(Tag::enemy)) return;
    My_Constants::TrafficKilledByDon += 1;
    enemy = car;
    rb = car->getComponent<zv::Rigidbody>();
    TrafficCar* tc = car->getComponent<TrafficCar>();
    bc = tc ? tc->bodyCollider : zv::Ref<zv::BoxCollider>();
    traffic::wreckAndRecycle(*car, transform(), {power_forward, power_up, torque, turn});
}

ZV_COMPONENT(EnemyAI) {
    ZV_FIELDS(health, power_forward, power_up, torque, turn, anim_don);
}
