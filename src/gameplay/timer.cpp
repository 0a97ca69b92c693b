/*
 * Registers the countdown component; its behaviour comes from CountdownText with my_hehe1.
 */
#include "gameplay/timer.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(timer) {
    ZV_FIELDS(timeLeft, text, clock, mins, secs, he);
    ZV_HANDLERS(TimeOn, TimeOff);
}
