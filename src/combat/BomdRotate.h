#pragma once
#include "platform/object/object.h"

// Turns a bomb part around the bomb's centre about the world up axis, 100 degrees per second.
class BomdRotate : public zv::Component {
  public:
    zv::Ref<zv::Object> bomb;  // the centre to circle

    void update() override;
};
