#pragma once
// The rocket launcher: one rocket per press, then a reload behind two filling bars.
#include "combat/combat_rules.h"
#include "platform/audio/audio.h"
#include "platform/loop/sequence.h"
#include "platform/ui/widgets.h"

class My_Shooting : public zv::Component {
  public:
    zv::Ref<zv::Object> bullet_template, muzzle_template, carti;
    zv::Ref<zv::Object> Player;  // its direct children hold the mounts
    zv::Ref<zv::AudioSource> ad;
    zv::AudioClip shot_sound;
    zv::Ref<zv::Object> gun, Carti_loc;  // mounts
    float ReloadRate = 8;  // seconds
    float WaitTime = 6;  // seconds the bars take to fill
    bool chalja = false;
    bool fired = false;
    zv::Ref<zv::Button> b;
    zv::Ref<zv::Image> RocketLoadingBar, RocketImage;
    int player_car_index = 0;

    void FireIsPressed() { chalja = true; }
    void FireIsReleased() { chalja = false; }

    void start() override;
    void update() override;

    combat::CopyPool rockets, flashes, casings;

  private:
    void setFills(float f);
    void addFills(float d);
    zv::Seq reload();
};
