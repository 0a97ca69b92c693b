#pragma once
// Faces the way the main camera looks, kept level.
#include "platform/object/object.h"

class LampDirection : public zv::Component {
  public:
    void update() override;
};
