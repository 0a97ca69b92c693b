#pragma once
// Goes to its `target` while `move` and removes its own object 2 s after it starts; `walking` plays its
// clip.
#include "platform/anim/clip_player.h"
#include "platform/object/object.h"

class AnimPlay2 : public zv::Component {
  public:
    zv::Ref<zv::ClipPlayer> anim;
    zv::Ref<zv::Object> target;
    bool move = false;
    float speed = 0;  // metres per second

    static constexpr float kLife = 2;  // seconds of game time

    void start() override;
    void update() override;
    void walking();
    void des();
};
