/*
 * Records the time in start(); update() passes the seconds since then to at() and writes the
 * colour to the mesh renderer, if there is one.
 */
#include "presentation/ColorLerper.h"

#include <algorithm>
#include <cmath>

#include "platform/loop/time.h"
#include "platform/render/visuals.h"
#include "platform/scene/registry.h"

void ColorLerper::start() {
    startTime = static_cast<float>(zv::Time::time());
}

zv::Color ColorLerper::at(float seconds) const {
    float t = seconds * speed;
    // At speed 1 the sine reaches the end colour at 1.57 s and the start colour at 3.14 s, then
    // the clamp holds it there until 6.28 s.
    if (repeatable) t = std::sin(t);
    // A sine below 0 or a blend past 1 would extrapolate out of the colour range.
    t = std::clamp(t, 0.0f, 1.0f);
    auto mix = [t](float a, float b) { return std::clamp(a + (b - a) * t, 0.0f, 1.0f); };
    return {mix(startColor.r, endColor.r), mix(startColor.g, endColor.g), mix(startColor.b, endColor.b),
            mix(startColor.a, endColor.a)};
}

void ColorLerper::update() {
    if (auto* r = getComponent<zv::MeshRenderer>())
        r->color = at(static_cast<float>(zv::Time::time()) - startTime);
}

ZV_COMPONENT(ColorLerper) {
    ZV_FIELDS(speed, repeatable, startColor, endColor, startTime);
}
