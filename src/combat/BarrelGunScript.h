#pragma once
// A machine-gun barrel that spins up while its gun's button is held (degrees per frame).
#include "platform/object/object.h"

class My_Shooting_bullet;

class BarrelGunScript : public zv::Component {
  public:
    zv::Ref<My_Shooting_bullet> msb;
    float speed = 0;  // degrees per frame

    void update() override;
};
