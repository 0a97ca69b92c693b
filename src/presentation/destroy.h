#pragma once
// Removes its own object 10 s after it starts.
#include "platform/object/object.h"

class destroy : public zv::Component {
  public:
    static constexpr float kLife = 10;
    void start() override { zv::destroy(&object(), kLife); }
};
