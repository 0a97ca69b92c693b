/*
 * Drains a bar while the countdown advances and adds a blinking, ticking clock once speed passes
 * 100. fixedUpdate starts the clock, and update stops it for good when advance returns false.
 */
#include "gameplay/my_hehe2.h"

#include "gameplay/gauge_rules.h"
#include "platform/scene/registry.h"

void my_hehe2::TimeOn() {
    zv::setActive(clock, true);
}

void my_hehe2::TimeOff() {
    zv::setActive(clock, false);
}

void my_hehe2::update() {
    if (!advance()) {
        // An ended run has no time running out: the clock stops blinking and ticking.
        if (ad_tic && !clockStopped_) {
            // Cancelled before hiding, as a pending TimeOn would show the clock again.
            cancelInvoke();
            TimeOff();
            zv::setEnabled(ad_tick, false);
        }
        clockStopped_ = true;
        return;
    }
    gauge::drain(MeterFill.get(), speed, delta2);
}

void my_hehe2::fixedUpdate() {
    // ad_tic keeps the repeats from being queued twice, and clockStopped_ keeps them from starting
    // after the end.
    if (ad_tic || clockStopped_ || !(speed > 100)) return;
    ad_tic = true;
    zv::setEnabled(ad_tick, true);
    // Shown at 0.1 s and hidden at 0.5 s of each second, the clock is visible for 0.4 s at a time.
    invokeRepeating("TimeOn", 0.1f, 1);
    invokeRepeating("TimeOff", 0.5f, 1);
}

ZV_COMPONENT(my_hehe2) {
    ZV_FIELDS(TotalTime, time, time_delta, speed, delta2, MeterFill, LevelFailed, ad_tick, ad_tic, clock);
    ZV_HANDLERS(TimeOn, TimeOff);
}
