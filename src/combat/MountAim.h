#pragma once
// A gun mount that turns toward the enemy while it is in front of the vehicle, within reach: the rounds
// leave the mount along its forward axis, so a fight with an enemy one lane over, ahead or coming up
// alongside, is one the guns can win. Out of reach it turns back to the pose the scene gave it.
#include "platform/object/object.h"

class MountAim : public zv::Component {
  public:
    zv::Ref<zv::Object> target;  // the enemy vehicle; looked up by its tag until it exists
    float range = 90;  // metres
    float cone = 35;  // degrees off the vehicle's forward axis, at most
    float turnRate = 240;  // degrees a second
    float roundSpeed = 100;  // metres a second the rounds add to the vehicle's speed, to lead the aim

    void start() override;
    void update() override;
    // The world direction the mount would aim along now, and whether the enemy is in reach.
    bool aimDirection(zv::Vec3& out);

  private:
    zv::Quat rest_;  // local rotation from the scene
    zv::Vec3 lastTarget_;
    bool seen_ = false;
};
