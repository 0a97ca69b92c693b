#pragma once
// The chase controller of the chase car: paces it against the player by distance bands and asks it to
// change lane every 4 s.
#include "platform/object/object.h"

class playerControler;
class TrafficCar;

class AI_mine : public zv::Component {
  public:
    zv::Ref<zv::Object> player_GO;
    zv::Ref<playerControler> player_ctrl;
    zv::Ref<TrafficCar> enemy_car;
    float dist = 0;  // metres to the player
    static inline float desired_speed = 0;  // the chase speed every car with the chase flag drives at

    static constexpr float kFullSpeed = 80;  // at or above this player speed the pace is left alone

    void changelanes();

    void awake() override;
    void start() override;
    void update() override;

  private:
    void begin();
    bool warned_ = false;
};
