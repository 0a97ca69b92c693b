#pragma once
#include <vector>

#include "platform/object/object.h"
#include "platform/render/visuals.h"

namespace zv {
class Rigidbody;
}

// Turns a character into a ragdoll on request; until then its bodies follow the animation.
class ragdollscript : public zv::Component {
  public:
    zv::Ref<zv::Animator> anm;

    void awake() override;
    void start() override;
    // A character that comes back (its vehicle re-placed by a pool) comes back whole, in its scene pose.
    void onEnable() override;
    void btnclick();
    bool thrown() const { return thrown_; }

  private:
    void setKinematic(bool k);
    struct Pose {
        zv::Ref<zv::Rigidbody> body;
        zv::Vec3 position;
        zv::Quat rotation;
    };
    std::vector<Pose> poses_;  // local, as the scene placed them
    std::vector<zv::Rigidbody*> bodies_;  // scratch for each switch, sized at wake: a throw allocates nothing
    bool thrown_ = false;
};
