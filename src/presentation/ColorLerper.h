#pragma once
// Blends its material's colour from `startColor` to `endColor` over time, or back and forth.
#include "platform/object/object.h"

class ColorLerper : public zv::Component {
  public:
    float speed = 1;
    bool repeatable = false;
    zv::Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};
    float startTime = 0;

    void start() override;
    void update() override;
    // The colour `seconds` after the start; the blend stays between the two colours.
    zv::Color at(float seconds) const;
};
