#pragma once
// A bobbing, pulsing arrow: size and height follow one sine.
#include "platform/object/object.h"

class arrow_move : public zv::Component {
  public:
    float amplitude = 0;
    zv::Vec3 scale;
    float yPos = 0;
    void update() override;
};
