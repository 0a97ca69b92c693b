#pragma once
// Twin machine guns: a volley every physics step while held and cooled down.
#include <vector>

#include "combat/combat_rules.h"
#include "platform/audio/audio.h"
#include "platform/loop/sequence.h"
#include "platform/render/visuals.h"

class My_Shooting_bullet : public zv::Component {
  public:
    zv::Ref<zv::Object> bullet_template, carti;
    zv::Ref<zv::Object> Player;  // its direct children hold vehicle 0's mounts
    zv::Ref<zv::AudioSource> ad;
    zv::AudioClip shot_sound;
    zv::Ref<zv::Object> gun1, gun2, gun3, gun4, gun5, gun6;
    zv::Ref<zv::Object> gun7, gun8;  // vehicle 3's mounts
    float FireRate = 0.1f;  // seconds of cool-down
    std::vector<zv::Ref<zv::ParticleSystem>> muzzle;
    bool chalja = false;
    bool fired = false;
    int player_car_index = 0;

    void FireIsPressed() { chalja = true; }
    void FireIsReleased() { chalja = false; }

    void start() override;
    void update() override;
    void fixedUpdate() override;

    combat::CopyPool bullets, casings;

  private:
    zv::Seq coolDown();
};
