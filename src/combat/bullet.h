#pragma once
// A forward bullet: flies straight at the player's speed + 100 and is spent on what it meets.
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"

class playerControler;

class bullet : public zv::Component {
  public:
    zv::Ref<playerControler> player;
    float speedblut = 0;  // units per second
    zv::Ref<zv::AudioSource> sound;
    zv::Ref<zv::Object> spark;

    void onEnable() override;
    void update() override;
    void onCollisionEnter(zv::Collision& c) override;

  private:
    void spend();
    double until_ = 0;
};
