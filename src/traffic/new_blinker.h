#pragma once
// Blinks an object for as long as it lives: on 0.1 s, off 0.1 s.
#include "platform/object/object.h"

class new_blinker : public zv::Component {
  public:
    zv::Ref<zv::Object> lights;

    void LightsOn() { zv::setActive(lights, true); }
    void LightsOff() { zv::setActive(lights, false); }

    void start() override;
};
