/*
 * Declares the vehicle controller and the state its steps share. Pedal input arrives through
 * accaratorDn and breakDn, which update reads but does not set, and steering comes from the tilt
 * kept in lowPassValue. Gauges and wheels read speed and gear through a reference, or pc_speed
 * through the class. Values marked per frame are not scaled by the frame time, so their effect per
 * second follows the frame rate.
 */
#pragma once
// The player's vehicle, moved kinematically: forward at its speed, sideways by tilt, with gears,
// engine pitch, skid marks, lights, boost, field of view and horn.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/loop/sequence.h"
#include "platform/object/object.h"
#include "platform/render/visuals.h"

class CarCamera;

class playerControler : public zv::Component {
  public:
    zv::Ref<zv::Object> playerBody;
    // One entry per selectable vehicle, at the same index in each list; awake shows the entries at
    // current_car.
    std::vector<zv::Ref<zv::Object>> innerPlayer, innerPlayerBody, innerPlayerBodySteering;
    // Units per second along the vehicle's own z. The gauge shows twice this, so 40 reads 80.
    float speed = 40;
    float Maxspeed = 200;
    float Minspeed = 10;
    float tilControlValue = 50;
    std::vector<zv::Ref<zv::Object>> booster;
    bool not_once = false;
    zv::Ref<zv::Animator> anim_blend, anim_blendt1, anim_blendt2, anim_blendt3, anim_blend2;
    bool leftTurn = false, rightTurn = false;
    // Wins over breakDn, which is looked at only while this is false.
    bool accaratorDn = false;
    bool breakDn = false;
    bool tild = true;
    bool gameover = false;
    float acc_value = 0;
    float acceleration = 0.1f;  // per frame
    float deceleration = 0.1f;  // per frame, braking
    float deceleration2 = 0.1f;  // per frame, coasting
    // Range for the body's x; max_left must stay below max_right, as limits applies one side at
    // most.
    float max_left = -3, max_right = 4.5f;
    float tempPos_x = 0;
    float yValue = 0, zValue = 0;
    zv::Ref<zv::AudioSource> ad;
    zv::Ref<zv::AudioSource> ad_gear, ad_exhaust;
    std::vector<zv::Ref<zv::Object>> HeadLight;
    zv::Ref<zv::AudioSource> engineSound;
    // start divides this by the kernel width once, so a later change to either has no effect on
    // the filter by itself.
    float AccelerometerUpdateInterval = 0.2f;
    float LowPassKernelWidthInSeconds = 1;
    float LowPassFilterFactor = 0.2f;
    zv::Vec3 lowPassValue;
    int gear = 0;
    bool flag = false;
    zv::AudioClip tire_screech, Gear_sound, Exhaust_sound;
    zv::Ref<zv::Object> Exhaust_GO;
    std::vector<zv::Ref<zv::Object>> skidmarks_obj1, skidmarks_obj2, skidmarks_new;
    std::vector<zv::Ref<zv::Animator>> body_anim;
    int current_car = 0;
    std::vector<zv::Ref<zv::Object>> Back_lights, police_lights;
    zv::Ref<CarCamera> carCamera;
    zv::Ref<zv::AudioSource> ad_side_hit;
    bool side_bool = false;

    static inline bool headlightsON = false;
    // A copy of speed taken in lateUpdate, so a reader in update sees the value of the frame
    // before.
    static inline float pc_speed = 0;

    void btn_sensPlus() { tilControlValue += 1; }
    void btn_sensMinus() { tilControlValue -= 1; }
    void YValueplus() { yValue += 1; }
    void YValueminus() { yValue -= 1; }
    void ZValueplus() { zValue += 1; }
    void ZValueminus() { zValue -= 1; }
    void btn_horn_pressed();
    void btn_horn_released();

    // Changes lowPassValue as well as returning it; a second smooth call in one frame would
    // advance the filter twice.
    zv::Vec3 filterAccelValue(bool smooth);

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;

  private:
    void turningTilt();
    void limits();
    void pedals();
    void enginesound();
    void skidmarks();
    zv::Seq thik();
    zv::Seq hehe();
};
