/*
 * Moves the needle and the bar in frames where the inherited advance returns true and leaves both
 * standing otherwise; the needle turns 1.5 degrees per unit of speed above delta.
 */
#include "gameplay/my_hehe1.h"

#include "gameplay/gauge_rules.h"
#include "platform/scene/registry.h"

void my_hehe1::update() {
    if (!advance()) return;
    KMHNeedleRotation = (speed - delta) * 1.5f;
    gauge::turnNeedle(KMHNeedle.get(), KMHNeedleRotation);
    gauge::fill(MeterFill.get(), speed, delta2);
}

ZV_COMPONENT(my_hehe1) {
    ZV_FIELDS(TotalTime, time, time_delta, speed, delta2, MeterFill, LevelFailed, KMHNeedle,
              KMHNeedleRotation, delta);
}
