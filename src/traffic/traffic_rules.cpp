/*
 * Finds the player and its controller for other code, and runs the wreck of a traffic car from
 * push to recovery. wreckAndRecycle() pushes the body, switches off driver and collider, and
 * starts restoreLater(), which undoes this two seconds later and deactivates the car.
 */
#include "traffic/traffic_rules.h"

#include <string>

#include "core/Tags.h"
#include "gameplay/playerControler.h"
#include "platform/physics/physics.h"
#include "platform/services/log.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPooling.h"

namespace traffic {

namespace {
constexpr float kRestoredY = 0.286f;  // a traffic car's height on the road

zv::Seq restoreLater(zv::Ref<zv::Object> car, zv::Ref<zv::Rigidbody> body, zv::Ref<zv::BoxCollider> bc,
                     zv::Ref<TrafficCar> driver) {
    co_await zv::wait(2);
    // The car may have been destroyed during the wait, so its handle is resolved only now.
    zv::Object* c = car.get();
    if (!c) co_return;
    zv::Vec3 p = c->transform().position();
    // At z 0 the car counts as behind once the pool's reference is past z 15: with the reference
    // at 800, the next pool update re-places it.
    c->transform().setPosition({p.x, kRestoredY, 0});
    zv::setEnabled(bc, true);
    zv::setEnabled(driver, true);
    if (zv::Rigidbody* b = body.get())
        b->setConstraints(zv::Freeze::PositionY | zv::Freeze::RotationX | zv::Freeze::RotationZ);
    c->setActive(false);  // the pool places it again
}
}  // namespace

zv::Object* playerObject() {
    return zv::findWithTag(Tag::Player);
}

playerControler* controllerOf(zv::Object* o) {
    // Climbs from the object itself to the root and returns the nearest controller; a null object
    // gives null.
    for (; o; o = o->transform().parent() ? &o->transform().parent()->object() : nullptr)
        if (auto* pc = o->getComponent<playerControler>()) return pc;
    return nullptr;
}

void wreckAndRecycle(zv::Object& car, const zv::Transform& wrecker, const RamPush& push) {
    zv::Rigidbody* body = car.getComponent<zv::Rigidbody>();
    TrafficCar* driver = car.getComponent<TrafficCar>();
    zv::BoxCollider* bc = driver ? driver->bodyCollider.get() : nullptr;
    if (body) {
        // The height must be unfrozen before the push, or the upward force could not lift the car.
        // restoreLater() freezes it again.
        body->clearConstraint(zv::Freeze::PositionY);
        body->addForce(wrecker.forward() * push.power_forward);
        body->addForce(wrecker.up() * (push.power_up * 0.5f));
        // With the default RamPush the forces are 100 forward and 50 up, and the torque is 100 x
        // 360 = 36000.
        body->addTorque(wrecker.up() * (push.torque * push.turn));
    }
    if (driver) driver->setEnabled(false);
    if (bc) bc->setEnabled(false);
    // Without a pool the car's own driver hosts the wait: it is switched off, not deactivated, and
    // switched-off components keep their sequences.
    zv::Seq s = restoreLater(&car, body, bc, driver);
    if (TrafficPooling* pool = TrafficPooling::Instance())
        pool->startSequence(std::move(s));
    else if (driver)
        driver->startSequence(std::move(s));
    else
        zv::log("wreck: no traffic pool and no traffic car on '" + car.name() + "': it stays wrecked");
}

void logOnce(bool& flag, std::string_view line) {
    if (flag) return;
    flag = true;
    zv::log(line);
}

}  // namespace traffic
