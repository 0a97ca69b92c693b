#pragma once
// The bandit ambush cut-scene: cameras, animators, tyre and explosion sounds and fades in a fixed
// sequence from the scene's start, ending with the mission object 19 s in.
#include <string_view>

#include "platform/audio/audio.h"
#include "platform/loop/sequence.h"
#include "platform/object/object.h"
#include "platform/render/visuals.h"

class Scenecontroller : public zv::Component {
  public:
    bool stop = false;  // once set, the bandit's animator is held off
    zv::Ref<zv::Animator> bandit_animator, bandit_animator2, don1, don2, playerCar1, Next_car_animator;
    zv::Ref<zv::Animator> Fade_animator;  // flags "in" and "out"
    zv::Ref<zv::AudioSource> ad_don1_tyre, ad_don2_tyre, ad, ad_walkie;
    zv::AudioClip adc_tyre, adc_explosion;
    zv::Ref<zv::Object> playerCar1Explosions, M1, Basic_bandit;
    zv::Ref<zv::Object> camera1, camera2, camera3, camera4;

    static constexpr float kPulse = 0.2f;  // seconds a fade flag stays raised

    void FadeIn();
    void FadeOut();

    void start() override;
    void update() override;

  private:
    zv::Seq ambush();
    zv::Seq pulse(std::string_view flag);
};
