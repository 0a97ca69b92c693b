/*
 * Sets the local height straight from a sine of the running time, so the bobbing doesn't drift.
 */
#include "presentation/arrow_move.h"

#include <cmath>

#include "platform/loop/time.h"
#include "platform/scene/registry.h"

void arrow_move::update() {
    float s = amplitude * static_cast<float>(std::sin(zv::Time::time() * 10 + 1));
    scale = {s, s, s};
    yPos = s;
    zv::Vec3 p = transform().localPosition();
    // With an amplitude of 0.5 the height swings between 2.9 and 3.9.
    transform().setLocalPosition({p.x, s + 3.4f, p.z});
}

ZV_COMPONENT(arrow_move) {
    ZV_FIELDS(amplitude, scale, yPos);
}
