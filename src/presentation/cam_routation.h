#pragma once
// A touch showroom camera: circles `target` untouched, turns back and climbs or sinks under a drag,
// between heights -1 and 10.
#include "platform/object/object.h"

class cam_routation : public zv::Component {
  public:
    float sensitivityX = 5, sensitivityY = 5;
    bool invertX = false, invertY = false;
    zv::Ref<zv::Object> target;

    void update() override;
};
