/*
 * Applies a projectile's hit to what it touched, whether the physics world or ProjectileSweep
 * reported the contact. Traffic cars go to traffic::wreckAndRecycle unless simple_bullet is set;
 * enemies lose Bullet_power in hitEnemy(). Two paths lead on to destroyed(): a hit that finds no
 * health left, and update(), which watches the enemy last hit. destroyed() starts revive(), which
 * waits two seconds, restores the enemy and deactivates it. The flag member closes the update()
 * path once a wreck is under way.
 */
#include "combat/My_bullet_detection.h"

#include "combat/ProjectileSweep.h"
#include "core/SaveKeys.h"
#include "core/Tags.h"
#include "gameplay/My_Constants.h"
#include "platform/object/statics.h"
#include "platform/render/visuals.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "platform/store/prefs.h"
#include "traffic/EnemyAI.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPooling.h"
#include "traffic/traffic_rules.h"

namespace {
void addOne(const zv::IntKey& k) {
    zv::Prefs::SetInt(k, zv::Prefs::GetInt(k) + 1);
}
zv::BoxCollider* bodyColliderOf(zv::Object& v) {
    TrafficCar* tc = v.getComponent<TrafficCar>();
    return tc ? tc->bodyCollider.get() : nullptr;
}
}  // namespace

void My_bullet_detection::onEnable() {
    ++generation_;
    player_car_index = zv::Prefs::GetInt(Key::SelectedPlayerCarIndex);
    // For any other index Bullet_power keeps the value it already has.
    if (player_car_index >= 0 && player_car_index <= 2)
        Bullet_power = static_cast<float>(zv::Prefs::GetInt(*Key::DamageOf[player_car_index]));
    // The previous flight's target must be forgotten, or update() could count a kill for an enemy
    // this flight never touched.
    enemy = {};
    rb = {};
    bc = {};
    flag = false;
    // Switches back on the parts that a hit in the previous flight switched off.
    zv::setActive(NineMM, true);
    zv::setEnabled(bx_bullet, true);
    zv::setActive(Destroy_trial, true);
}

void My_bullet_detection::update() {
    zv::Object* v = enemy.get();
    if (!v || flag) return;
    EnemyAI* e = v->getComponent<EnemyAI>();
    // Strictly below zero: 100 health at 40 a hit goes 60, 20, -20, and this test catches the -20.
    // At 50 a hit it stops at exactly 0, which is left for the next hit to finish in hitEnemy().
    if (!e || e->health >= 0) return;
    addOne(Key::Enemies_killed_by_Player);
    destroyed(*v, true);
}

void My_bullet_detection::hitEnemy(zv::Object& v) {
    My_Constants::enemiesKilled += 1;
    enemy = &v;
    EnemyAI* e = v.getComponent<EnemyAI>();
    if (!e) return;
    if (e->health > 0) {
        e->health -= Bullet_power;
        return;
    }
    if (zv::Animator* a = e->anim_don.get()) a->setBool(AnimFlag::flip, true);
    addOne(Key::Enemies_killed_by_Player);
    destroyed(v, false);
}

// The hit that finds no health left leaves the body and collider as they are; the per-frame check
// freezes the body and switches the collider off.
void My_bullet_detection::destroyed(zv::Object& v, bool freeze) {
    Fire_destroyed = true;
    // Looked up again from the vehicle passed in, so the freeze below acts on that vehicle's own
    // body and collider.
    rb = v.getComponent<zv::Rigidbody>();
    bc = bodyColliderOf(v);
    if (freeze) {
        if (zv::Rigidbody* b = rb.get()) b->isKinematic = true;
        zv::setEnabled(bc, false);
    }
    flag = true;
    // The 2 s run on the traffic pool, else on the enemy's own health: the projectile may be taken back
    // (or hit something else) within them, and a lost revival leaves the fires burning for the run.
    zv::Seq s = revive(&v, this, generation_);
    if (TrafficPooling* pool = TrafficPooling::Instance())
        pool->startSequence(std::move(s));
    else if (EnemyAI* e = v.getComponent<EnemyAI>())
        e->startSequence(std::move(s));
}

// Static, with its arguments held by value, because the projectile may be reused or gone when the
// wait ends; both references are resolved only after it.
zv::Seq My_bullet_detection::revive(zv::Ref<zv::Object> v, zv::Ref<My_bullet_detection> by,
                                    unsigned generation) {
    zv::log("hehe 2 called");
    co_await zv::wait(2);
    zv::Object* car = v.get();
    if (car) {
        // Only x is kept: the height comes from rideHeight(), or is 0.8 without an EnemyAI, and z
        // becomes 0.
        zv::Vec3 p = car->transform().position();
        EnemyAI* e = car->getComponent<EnemyAI>();
        // Back on its wheels: a fixed 0.8 m left it floating above the road for the rest of the run.
        car->transform().setPosition({p.x, e ? e->rideHeight() : 0.8f, 0});
        if (e) e->health = 100;
        if (auto* b = car->getComponent<zv::Rigidbody>()) b->isKinematic = false;
    }
    // Shared by all projectiles, so it is cleared even when the one that set it has been reused.
    Fire_destroyed = false;
    // A revival started in generation 3 finds 4 after a reuse and leaves the new flight's flag
    // alone.
    if (My_bullet_detection* d = by.get(); d && d->generation_ == generation) d->flag = false;
    if (car) {
        // Undoes the switch-off in destroyed(); the car is deactivated last, with its state
        // already restored.
        if (zv::BoxCollider* c = bodyColliderOf(*car)) c->setEnabled(true);
        zv::log("called set active falseeeee");
        car->setActive(false);
    }
}

void My_bullet_detection::onCollisionEnter(zv::Collision& c) {
    zv::Object* o = c.object;
    // The sweep may have delivered this contact already; handling the world's report of it too
    // would take the damage twice.
    if (!o || combat::alreadySwept(*this, o)) return;
    if (o->compareTag(Tag::enemy)) {
        if (!simple_bullet) {
            addOne(Key::Traffic_killed_by_Player);
            My_Constants::TrafficKilledByPlayer += 1;
            enemy = o;
            rb = o->getComponent<zv::Rigidbody>();
            bc = bodyColliderOf(*o);
            // Keeps update() from checking this car's health as if it were an enemy.
            flag = true;
            traffic::wreckAndRecycle(*o, transform(), {power_forward, power_up, torque, turn});
        }
        zv::setActive(NineMM, false);
        zv::setEnabled(bx_bullet, false);
    } else if (o->compareTag(Tag::enemy_don) || o->compareTag(Tag::enemy_hehe)) {
        hitEnemy(*o);
        zv::setActive(NineMM, false);
    } else {
        // Any other tag leaves the projectile whole, Destroy_trial included.
        return;
    }
    zv::setActive(Destroy_trial, false);
}

void My_bullet_detection::onTriggerEnter(zv::Collider& other) {
    // The collider may sit on a child, so the tag and EnemyAI are looked up on the object that
    // carries the rigidbody.
    zv::Object* o = other.attachedRigidbody() ? &other.attachedRigidbody()->object() : &other.object();
    if (combat::alreadySwept(*this, o)) return;
    if (o->compareTag(Tag::enemy_hehe)) {
        zv::setEnabled(bx_bullet, false);
        hitEnemy(*o);
        zv::setActive(NineMM, false);
    } else if (o->compareTag(Tag::co2)) {
        zv::setActive(NineMM, false);
        zv::setEnabled(bx_bullet, false);
    } else {
        return;
    }
    zv::setActive(Destroy_trial, false);
}

ZV_COMPONENT(My_bullet_detection) {
    ZV_FIELDS(Bullet_power, power_forward, power_up, torque, turn, simple_bullet, enemy, rb, bc, flag,
              player_car_index, NineMM, bx_bullet, Destroy_trial);
}
ZV_STATICS(My_bullet_detection, Fire_destroyed)
