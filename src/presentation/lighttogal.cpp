/*
 * Flips two lights with time_ as a gate: update clears it and starts swap, which sets it again
 * after the wait, so sequences don't pile up.
 */
#include "presentation/lighttogal.h"

#include "platform/scene/registry.h"

void lighttogal::update() {
    if (!time_) return;
    time_ = false;
    startSequence(swap());
}

zv::Seq lighttogal::swap() {
    co_await zv::wait(0.5f);
    time_ = true;
    zv::Object* blue = blulight.get();
    bool blueOn = blue ? !blue->activeSelf() : false;
    if (blue) blue->setActive(blueOn);
    // Red takes the opposite of blue; with no blue light it is switched on.
    zv::setActive(redight, !blueOn);
}

ZV_COMPONENT(lighttogal) {
    ZV_FIELDS(blulight, redight, time_);
}
