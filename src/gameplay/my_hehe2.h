#pragma once
// The countdown gauge with a draining bar; near the end a clock blinks and ticks.
#include "gameplay/CountdownGauge.h"
#include "platform/audio/audio.h"

class my_hehe2 : public CountdownGauge {
  public:
    zv::Ref<zv::AudioSource> ad_tick;  // switched off until the clock starts
    bool ad_tic = false;  // the clock has started
    zv::Ref<zv::Object> clock;

    void TimeOn();
    void TimeOff();

    void update() override;
    void fixedUpdate() override;

  private:
    bool clockStopped_ = false;
};
