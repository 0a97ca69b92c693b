#pragma once
// What the two countdown gauges share: the stage's time limit in minutes, the clock that runs to it,
// and the failed run when it is reached. A run that has already ended (completed, or failed on the
// road) stops the countdown where it is, so one run never ends twice.
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class CountdownGauge : public zv::Component {
  public:
    int TotalTime = 0;  // minutes
    float time = 0;  // minutes elapsed
    float time_delta = 1;
    float speed = 0;  // time x 60 / time_delta
    float delta2 = 0;
    zv::Ref<zv::Image> MeterFill;
    zv::Ref<zv::Object> LevelFailed;

    // The run ended some other way: completed, or the failed panel shown by a wreck.
    bool runEndedElsewhere() const;
    // The countdown no longer moves: the run ended elsewhere, or its own time is up.
    bool stopped() const { return stopped_ || expired(); }
    bool expired() const { return !(time < static_cast<float>(TotalTime)); }

    void start() override;

  protected:
    // One frame of the countdown; false once it has stopped for a run that ended elsewhere.
    bool advance();

  private:
    bool stopped_ = false;
};
