#pragma once
// Rules the dashboard gauges share: the needle's turn and the fill bar's division.
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

namespace gauge {

// The needle keeps its x and y angles and turns to -rotation about z.
inline void turnNeedle(zv::Object* needle, float rotation) {
    if (!needle) return;
    zv::Vec3 e = needle->transform().eulerAngles();
    needle->transform().setEulerAngles({e.x, e.y, -rotation});
}

// value / divisor, clamped by the image; a divisor of 0 would divide by zero, so the bar keeps what
// it shows.
inline void fill(zv::Image* bar, float value, float divisor) {
    if (bar && divisor != 0) bar->setFillAmount(value / divisor);
}

// The same bar emptying: 1 - value / divisor.
inline void drain(zv::Image* bar, float value, float divisor) {
    if (bar && divisor != 0) bar->setFillAmount(1 - value / divisor);
}

}  // namespace gauge
