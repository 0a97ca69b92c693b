/*
 * One sequence does all the toggling; with no wait after the last hide, it ends about 24 s after
 * start.
 */
#include "traffic/blinker.h"

#include "platform/scene/registry.h"

void blinker::start() {
    startSequence(blink());
}

zv::Seq blinker::blink() {
    co_await zv::wait(0.1f);
    for (int n = 0; n < kBlinks; ++n) {
        zv::setActive(gb, true);
        co_await zv::wait(0.1f);
        zv::setActive(gb, false);
        if (n + 1 < kBlinks) co_await zv::wait(0.1f);
    }
}

ZV_COMPONENT(blinker) {
    ZV_FIELDS(gb);
}
