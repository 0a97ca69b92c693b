#pragma once
// A slow spinner: 4 degrees about z every frame.
#include "platform/object/object.h"

class extra : public zv::Component {
  public:
    void update() override { transform().rotate({0, 0, 4}); }
};
