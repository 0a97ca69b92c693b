#pragma once
// Input a test holds: copied into the frame's state each time the frame samples input.
#include <algorithm>

#include "platform/input/input.h"

namespace zv::test {

struct HeldInput : InputSource {
    InputState want;

    void sample(InputState& s, double) override {
        std::copy(std::begin(want.held), std::end(want.held), std::begin(s.held));
        s.acceleration = want.acceleration;
    }
    void hold(Control c, bool on) { want.held[static_cast<int>(c)] = on; }
    void tilt(float x) { want.acceleration.x = x; }
};

}  // namespace zv::test
