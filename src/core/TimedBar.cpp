/*
 * Advances the bar each frame, copies its value to the slider and text if they are set, then lets
 * the derived class run its markers and, at full, its load.
 */
#include "core/TimedBar.h"

#include <cmath>

#include "platform/loop/time.h"
#include "platform/services/log.h"

std::string TimedBar::percentText(float value, bool blank) {
    std::string n = std::to_string(std::lround(value * 100.0f));
    return blank ? n + " %" : n + "%";
}

void TimedBar::start() {
    value_ = 0;
    if (zv::Slider* s = loadingBar.get()) s->setValue(0);
}

void TimedBar::update() {
    // Negated so that a NaN also returns here, while a full bar at 1 still passes and calls onFull
    // again.
    if (!(value_ <= 1)) return;
    // The clamp makes the last step land on exactly 1, as the equality test below needs: 0.99 +
    // 0.02 becomes 1.
    value_ = zv::clamp01(value_ + fillStep(zv::Time::deltaTime(), loadingTime));
    if (zv::Slider* s = loadingBar.get()) s->setValue(value_);
    if (zv::Text* t = percent.get()) t->text = percentText(value_, blankBeforeSign());
    markers();
    if (value_ == 1) onFull();
}

void TimedBar::adMarkers() {
    if (value_ > 0.05f && !ads) {
        ads = true;
        zv::log("Ad");
    }
    if (value_ > 0.4f && !ads_1) {
        ads_1 = true;
        zv::log("Ad");
    }
}
