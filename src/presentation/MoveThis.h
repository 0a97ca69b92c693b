#pragma once
// Drifts along world z with the player's speed, scaled by `z`.
#include "platform/object/object.h"

class MoveThis : public zv::Component {
  public:
    float z = 0;
    void update() override;
};
