/*
 * Logs a line at start, then turns its object about z by frame time until a limit is passed.
 */
#include "core/NextLoading1.h"

#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"

void NextLoading1::start() {
    zv::log("aya ");
}

void NextLoading1::update() {
    // For a turn about z alone this component is the sine of half the angle: -0.9 is reached near
    // -128.3 degrees, about 0.64 s at the default speed.
    if (transform().rotation().z * 100 > -90)
        transform().rotate({0, 0, 1}, -rotateSpeed * zv::Time::deltaTime());
}

ZV_COMPONENT(NextLoading1) {
    ZV_FIELDS(rotateSpeed);
}
