#pragma once
// What a player's projectile does to what it meets: knocks traffic cars out, takes an enemy's health and,
// once it is used up, flips it over and revives it 2 s later.
#include "platform/loop/sequence.h"
#include "platform/physics/physics.h"

class My_bullet_detection : public zv::Component {
  public:
    float Bullet_power = 40;  // damage per hit
    float power_forward = 100, power_up = 100, torque = 100, turn = 360;  // knock-out pushes
    bool simple_bullet = false;  // true: a traffic car only spends it
    zv::Ref<zv::Object> enemy;  // the vehicle last hit
    zv::Ref<zv::Rigidbody> rb;
    zv::Ref<zv::BoxCollider> bc;
    bool flag = false;
    int player_car_index = 0;
    zv::Ref<zv::Object> NineMM;  // the visible body
    zv::Ref<zv::BoxCollider> bx_bullet;
    zv::Ref<zv::Object> Destroy_trial;

    static inline bool Fire_destroyed = false;

    // A pooled projectile is set up on every enable, as a fresh copy would be when it starts.
    void onEnable() override;
    void update() override;
    void onCollisionEnter(zv::Collision& c) override;
    void onTriggerEnter(zv::Collider& other) override;

  private:
    void hitEnemy(zv::Object& v);
    void destroyed(zv::Object& v, bool freeze);
    static zv::Seq revive(zv::Ref<zv::Object> v, zv::Ref<My_bullet_detection> by, unsigned generation);
    unsigned generation_ = 0;  // one per enable: a revival started before the copy was reused leaves it be
};
