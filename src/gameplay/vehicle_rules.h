#pragma once
// Rules both vehicle controllers share.
#include <vector>

#include "platform/object/object.h"

namespace vehicle {

// The entry for a vehicle index, or null past the array.
template <class T>
T* at(const std::vector<zv::Ref<T>>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[i].get() : nullptr;
}

// Gear bands: 1 below 25, 2 below 35, 3 below 50, 4 from 50.
inline int speedBand(float speed) {
    return speed < 25 ? 1 : speed < 35 ? 2 : speed < 50 ? 3 : 4;
}

// Skid marks show on the side the tilt leans to: side = 1 for positive tilt, -1 for negative.
inline bool skidding(float speed, float acc, float side) {
    float a = acc * side;
    return (speed > 30 && a > 0.3f) || (speed > 19 && a > 0.8f) || (speed > 50 && a > 0.2f);
}

}  // namespace vehicle
