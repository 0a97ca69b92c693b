#pragma once
// Goes to the object tagged "target" while `move`; `walking` plays its clip.
#include "platform/anim/clip_player.h"
#include "platform/object/object.h"

class AnimPlay1 : public zv::Component {
  public:
    zv::Ref<zv::ClipPlayer> anim;
    zv::Ref<zv::Object> target;
    bool move = false;
    float speed = 0;  // metres per second

    void start() override;
    void update() override;
    void walking();

    // One step towards `target` by speed × frame time; shared by the walkers without a look-up.
    static void stepTowards(zv::Transform& self, const zv::Ref<zv::Object>& target, float speed);
};
