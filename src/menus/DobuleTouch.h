#pragma once
// The older double tap: counts taps like doubleTap and only logs when two came within tapDelay.
#include "platform/object/object.h"

class DobuleTouch : public zv::Component {
  public:
    int noOfTapes = 2;
    int My_pressed = 0;
    float tapDelay = 0.3f;  // seconds of game time
    bool doublepressed = false;

    void update() override;
    void btn_click();
    void SetDPressedToZero();
};
