/*
 * Finds the player's controller and the tagged enemy on enabling, then each physics step either
 * cruises or, within range, drives the body forward while turning it towards the target.
 */
#include "combat/HomingMissile.h"

#include "core/Tags.h"
#include "gameplay/playerControler.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "traffic/traffic_rules.h"

void HomingMissile::onEnable() {
    pc = traffic::controllerOf(traffic::playerObject());
    Player = zv::findWithTag(Tag::enemy_hehe);
    // With no tagged enemy the previous target is kept, but fixedUpdate then does nothing.
    if (Player) target = Player;
}

void HomingMissile::fixedUpdate() {
    zv::Rigidbody* body = rocketRigidbody.get();
    zv::Object* p = Player.get();
    if (!body || !p || !object().activeInHierarchy()) return;
    zv::Transform& t = transform();
    dist = zv::distance(p->transform().position(), t.position());
    if (dist < kSteerRange) {
        // A speed, not a distance: the vehicle's speed is added as is, so the missile keeps ahead of a
        // launcher that drives at it.
        float v = speed + (pc ? pc->speed : 0);
        body->setVelocity(t.forward() * v);
        if (zv::Object* tg = target.get()) {
            zv::Vec3 to = tg->transform().position() - t.position();
            // A zero offset has no direction to look along, so the rotation is left alone.
            if (to.sqrLength() > 0) {
                zv::Quat q = zv::rotateTowards(body->rotation(), zv::Quat::lookRotation(to), turn);
                // Body and transform get the same rotation, keeping t.forward() in step with the
                // body.
                body->setRotation(q);
                t.setRotation(q);
            }
        }
    } else {
        t.translate(zv::Vec3{vx, vy, vz} * zv::Time::deltaTime());
    }
}

ZV_COMPONENT(HomingMissile) {
    ZV_FIELDS(target, rocketRigidbody, turn, speed, Player, dist, pc, vx, vy, vz);
}
