/*
 * Samples the gradient once in start() through evaluate(), which needs no instance, and logs the
 * four channels.
 */
#include "presentation/ExampleScript.h"

#include <algorithm>
#include <cstdio>

#include "platform/scene/registry.h"
#include "platform/services/log.h"

zv::Color ExampleScript::evaluate(const std::vector<zv::Color>& keys, float t) {
    if (keys.empty()) return {1, 1, 1, 1};  // an empty gradient is white
    if (keys.size() == 1) return keys[0];
    float x = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(keys.size() - 1);
    // Capped at the last pair, so t = 1 gives f = 1 there and keys[i + 1] stays in range. With 3
    // keys, t = 0.25 gives x = 0.5, halfway between the first two.
    size_t i = std::min(static_cast<size_t>(x), keys.size() - 2);
    float f = x - static_cast<float>(i);
    const zv::Color &a = keys[i], &b = keys[i + 1];
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

void ExampleScript::start() {
    zv::Color c = evaluate(gradient, 0.25f);
    char buf[96];
    std::snprintf(buf, sizeof buf, "RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
    zv::log(buf);
}

ZV_COMPONENT(ExampleScript) {
    ZV_FIELDS(gradient);
}
