#pragma once
// The countdown gauge with a needle and a filling bar: a timed stage fails when its minutes are up.
#include "gameplay/CountdownGauge.h"

class my_hehe1 : public CountdownGauge {
  public:
    zv::Ref<zv::Object> KMHNeedle;
    float KMHNeedleRotation = 0;  // degrees
    float delta = 0;

    void update() override;
};
