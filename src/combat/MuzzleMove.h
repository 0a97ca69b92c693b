#pragma once
// Keeps a muzzle flash made at the gun moving with the vehicle.
#include "platform/object/object.h"

class playerControler;

class MuzzleMove : public zv::Component {
  public:
    zv::Ref<playerControler> pc;

    void onEnable() override;
    void update() override;
};
