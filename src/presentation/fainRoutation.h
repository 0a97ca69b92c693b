#pragma once
// A fan: 50 degrees about z every frame.
#include "platform/object/object.h"

class fainRoutation : public zv::Component {
  public:
    void update() override { transform().rotate({0, 0, 50}); }
};
