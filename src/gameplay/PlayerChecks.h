/*
 * Tracks one run from physics callbacks: fixedUpdate, trigger entries and collisions are its
 * inputs. Two kinds of state leave it. PlayerHearts polls the instance's health through the player
 * object, while complete_stats takes the static totals when a results panel is enabled and turns
 * them into cash, so those totals have to be up to date before a panel is switched on.
 */
#pragma once
// The run's score and lives on the player's vehicle: distance, coins, near misses, over-speeding.
#include <optional>
#include <string>
#include <vector>

#include "core/QuonFade.h"
#include "platform/audio/audio.h"
#include "platform/loop/sequence.h"
#include "platform/object/object.h"
#include "platform/render/visuals.h"
#include "platform/ui/widgets.h"

class playerControler;
class CarCamera;

class PlayerChecks : public zv::Component {
  public:
    // PlayerHearts copies this in its update, so a change shows on the icons without any call
    // being made.
    int health = 1;
    bool jaja = false;
    zv::Ref<playerControler> pc;
    zv::Ref<zv::Object> player_trans;
    zv::Ref<CarCamera> carCamera;
    zv::Ref<zv::Object> broken_mirror;
    zv::Ref<zv::Object> Car_pos;
    int nearMisses = 0;
    // An empty optional means that no name is held, which differs from holding an empty string.
    std::optional<std::string> currentTrafficCarNameLeft, currentTrafficCarNameRight;
    zv::Ref<zv::Object> ui_nearMiss;
    bool gameover = false;
    zv::Ref<zv::Object> LevelFailed;
    float OverSpeedingTime = 0;
    zv::Ref<zv::Object> Styloeffect;
    zv::Ref<QuonFade> fade;
    zv::Ref<zv::Object> controls;
    zv::Ref<zv::AudioSource> ad_crash;
    zv::Ref<zv::Object> WatchVideoToRevive;
    bool watched = false;
    zv::Ref<zv::Object> sorryNoAds;
    zv::Ref<zv::Text> coinLable;
    zv::Ref<zv::AudioSource> ad_coin;
    zv::AudioClip adc_coin;
    std::vector<zv::Ref<zv::Object>> storedCoins;
    zv::Ref<zv::Animator> truck1, truck2, truck3;
    bool cam_ulta = false;
    zv::Ref<zv::Object> camera_object;
    float meters = 0;
    zv::Vec3 lastPosition;

    // Static, so complete_stats reads the totals without a reference to the vehicle. A
    // Distance_traveled of 125, an OverSpeedingTimeStatic of 7 and a NearMissStatic of 3 earn 20 +
    // 14 + 30 = 64 before any level bonus.
    static inline int NearMissStatic = 0;
    static inline int OverSpeedingTimeStatic = 0;
    static inline int watched_count = 0;
    static inline float Distance_traveled = 0;

    void yeswatchVideo();
    void NoDontwatchVideo();
    void WatchVideo();
    void calculateDistance();
    void cam_ulta_check();

    void start() override;
    void fixedUpdate() override;
    void onTriggerEnter(zv::Collider& other) override;
    void onCollisionEnter(zv::Collision& c) override;

  private:
    void showcoin();
    void overspeedingCheck();
    void CheckNearMiss();
    // `remembered` is a non-const reference, so the call can change the optional its caller passes
    // in.
    void nearMissSide(zv::Vec3 origin, zv::Vec3 dir, std::optional<std::string>& remembered);
    void countNearMiss();
    void crash(zv::Object& mine);
    void wreckEffects();
    void pickCoin(zv::Object& coin);
    zv::Seq NearMisscall();
    zv::Seq kiki();
    zv::Seq chimchim();
    zv::Seq lol();
    zv::Seq WaitForvideo();
    zv::Seq Delayandcheck();
};
