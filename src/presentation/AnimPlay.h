#pragma once
// A figure that walks to the object named "Target" and waves while it goes; `walking` plays its clip.
#include "platform/anim/clip_player.h"
#include "platform/object/object.h"
#include "platform/render/visuals.h"

class AnimPlay : public zv::Component {
  public:
    zv::Ref<zv::Animator> anmtr;
    zv::Ref<zv::ClipPlayer> anim;
    zv::Ref<zv::Object> target;
    bool move = false;
    float speed = 0;  // metres per second

    void start() override;
    void update() override;
    void walking();
};
