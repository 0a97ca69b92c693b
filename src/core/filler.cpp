/*
 * Empties its image at start and grows the fill each frame, while a separate timed sequence shows
 * the button; neither waits for the other.
 */
#include "core/filler.h"

#include "core/TimedBar.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"

void filler::start() {
    im = getComponent<zv::Image>();
    if (zv::Image* i = im.get()) i->setFillAmount(0);
    startSequence(showButton());
}

zv::Seq filler::showButton() {
    // With the default WaitTime of 4 the image is then about three quarters full.
    co_await zv::wait(3);
    zv::setActive(b1, true);
}

void filler::update() {
    if (zv::Image* i = im.get())
        i->setFillAmount(i->fillAmount + TimedBar::fillStep(zv::Time::deltaTime(), WaitTime));
}

ZV_COMPONENT(filler) {
    ZV_FIELDS(WaitTime, b1, im);
}
