#pragma once
// Applies the stored master volume when its scene starts and every frame after, so a menu follows
// the master slider within a frame. Not for the stages: their pause and wreck mute the listener.
#include "platform/object/object.h"

class audioManager : public zv::Component {
  public:
    void start() override;
    void update() override;
};
