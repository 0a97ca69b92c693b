#pragma once
// A rocket that explodes on its first contact: an explosion copy where it is, its sound, and the rocket's
// body, collider and mesh gone (the object and its trail stay until the launcher takes it back).
#include "combat/combat_rules.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"

class ExplodeOnContact : public zv::Component {
  public:
    zv::Ref<zv::Object> explosion;  // template
    zv::AudioClip sound;
    float explosionLife = 2;  // seconds the explosion copy stays

    void start() override;
    void onEnable() override;
    void update() override;
    void onCollisionEnter(zv::Collision& c) override;
    bool exploded() const { return exploded_; }

  private:
    bool exploded_ = false;
    // The rocket's own explosion, made once; it explodes at most once per flight.
    combat::CopyPool explosions_;
};
