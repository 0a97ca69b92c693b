#pragma once
// Keeps the offset to the player it had when the scene started (beacons, flames riding with the truck).
#include "gameplay/playerControler.h"
#include "platform/object/object.h"

class fallowPlayer : public zv::Component {
  public:
    zv::Ref<zv::Object> player;
    zv::Ref<playerControler> pc;
    zv::Vec3 offset;

    void start() override;
    void lateUpdate() override;
};
