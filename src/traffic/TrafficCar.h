#pragma once
// The driver of every traffic car: its lane, lane changes with indicators, lamps, wheels, the top speed
// that follows the player, immobilising on contact, and getting out of the player's way.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/object/object.h"
#include "platform/physics/physics.h"
#include "platform/render/visuals.h"

class TrafficPooling;

class TrafficCar : public zv::Component {
  public:
    enum class ChangingLines { Straight = 0, Right = 1, Left = 2 };
    enum class SignalsOn { Off = 0, Right = 1, Left = 2, All = 3 };

    zv::Ref<TrafficPooling> TrafficPoolingInstance;
    bool Don = false;  // chase flag: drives at the chase speed, ignores cars ahead and crashes
    zv::Ref<zv::Rigidbody> rigid;
    bool immobilized = false;
    zv::Ref<zv::BoxCollider> bodyCollider;
    zv::Ref<zv::BoxCollider> triggerCollider;
    ChangingLines changingLines = ChangingLines::Straight;
    int currentLine = 0;
    float maximumSpeed = 10;
    float _maximumSpeed = 10;
    float desiredSpeed = 0;
    float distance = 0;  // metres to the nearest solid in the look-ahead volume
    zv::Quat steeringAngle;
    std::vector<zv::Ref<zv::Object>> wheelModels;
    float wheelRotation = 0;  // degrees
    std::vector<zv::Ref<zv::Light>> headLights, brakeLights, signalLights;
    bool headlightsOn = false;
    bool brakingOn = false;
    SignalsOn signalsOn = SignalsOn::Off;
    float signalTimer = 0;  // seconds
    float spawnProtection = 0;  // seconds since the car was last placed
    zv::AudioClip engineSound;
    zv::Ref<zv::AudioSource> engineSoundSource;
    bool my_sbr = false;
    float max_left = -3.4f, max_right = 3.4f;  // world x limits
    float tempPos = 0;

    static constexpr float kLookAhead = 200;  // metres of the ray that finds the player ahead

    void ChangeLines();
    void OnReAligned();
    void SpeedUp();

    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(zv::Collider& other) override { measureAhead(other); }
    void onTriggerStay(zv::Collider& other) override { measureAhead(other); }
    void onCollisionEnter(zv::Collision& c) override;
    // The player's wreck uses up `part`: when it is this car's hazard it is taken out of play (deactivated)
    // until the pool places the car again, and true is returned; otherwise the caller destroys it.
    bool takeBackHazard(zv::Object& part);

  private:
    TrafficPooling* pool();
    void makeTriggerVolume();
    void keepSpareHazard();
    void rearm();
    void lights(float dt);
    void changeLane();
    void measureAhead(zv::Collider& other);
    bool playerMayBeAhead();
    bool warned_ = false;
    zv::Ref<zv::Object> hazard_;  // the child tagged "mine" that a wreck of the player uses up
    zv::Ref<zv::Object> spare_;  // an inactive copy of it, made with the car, for a hazard that was destroyed
    zv::Ref<zv::Object> player_;  // the object tagged "Player", once found
    double nextPlayerLookup_ = 0;  // game time of the next search while there is none
    zv::Bounds volumeBox_;  // the look-ahead volume's box after this step, for the step's contacts
    bool volumeBoxValid_ = false;
};
