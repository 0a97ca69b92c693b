#pragma once
// Tips over to 90 degrees about z, 3 degrees a frame, once the player's game is over.
#include "platform/object/object.h"

class routation : public zv::Component {
  public:
    void update() override;
};
