#pragma once
// The steering-wheel graphic: turns further each frame the tilt changes.
#include <string>

#include "platform/object/object.h"

class steeringRoutation : public zv::Component {
  public:
    std::string referenceName = "SteeringReference";  // the object whose rotation gates the wheel
    zv::Ref<zv::Object> player;
    float secomdPosition = 0, difference = 0, firstPosition = 0;

    void update() override;
    void steringRoutation();
};
