/*
 * Feeds the speedometer from the linked vehicle controller each frame. The controller's speed is
 * doubled first, and the doubled value drives the digits, the needle and the bar, the last two
 * through the shared gauge helpers. Without a controller the display stays as it is.
 */
#include "gameplay/my_hehe.h"

#include <cstdio>

#include "gameplay/gauge_rules.h"
#include "gameplay/playerControler.h"
#include "platform/scene/registry.h"

const char* my_hehe::gearLabel(int g) {
    switch (g) {
        case 1:
            return "S2";
        case 2:
            return "S3";
        case 3:
            return "S4";
        case 4:
            return "S5";
        default:
            return "S1";
    }
}

float my_hehe::fillDivisor(float s, float previous) {
    // The bar shows s / (s + offset), and the offset shrinks as speed rises: 50 fills 50 / 173,
    // about 0.29, and 115 fills 115 / 200 = 0.575.
    if (s < 60) return s + 123;
    if (s < 80) return s + 115;
    if (s < 90) return s + 112;
    if (s < 100) return s + 110;
    if (s < 110) return s + 100;
    if (s < 120) return s + 85;
    return previous;
}

void my_hehe::update() {
    playerControler* c = pc.get();
    if (!c) return;
    float v = c->speed;
    gear = c->gear;
    if (zv::Text* t = ui_gear.get()) t->text = gearLabel(gear);
    if (zv::Text* t = speed_value.get()) {
        char b[16];
        int n = std::snprintf(b, sizeof b, "%d", zv::roundToInt(v * 2));  // halves to even
        t->text.assign(b, static_cast<size_t>(n));
    }
    speed = v * 2;
    // With delta 0, a controller speed of 40 is 80 on the display and 120 degrees here, which
    // turnNeedle applies as -120.
    KMHNeedleRotation = (v * 2 - delta) * 1.5f;
    gauge::turnNeedle(KMHNeedle.get(), KMHNeedleRotation);
    // The old divisor is passed back in because it is kept from 120 on: after 119 it is 204, so
    // 150 fills 150 / 204, about 0.74.
    delta2 = fillDivisor(speed, delta2);
    gauge::fill(MeterFill.get(), speed, delta2);
}

ZV_COMPONENT(my_hehe) {
    ZV_FIELDS(pc, ui_gear, speed_value, KMHNeedle, MeterFill, delta, speed, KMHNeedleRotation, delta2, gear);
}
