/*
 * Registers the same countdown fields and handlers, driven with my_hehe2 instead.
 */
#include "gameplay/timer2.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(timer2) {
    ZV_FIELDS(timeLeft, text, clock, mins, secs, he);
    ZV_HANDLERS(TimeOn, TimeOff);
}
