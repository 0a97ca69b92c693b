#pragma once
// Continuous contact for a fast projectile: at 120-300 units/s it crosses a car in one physics step, so
// each step a ray is swept from where it was to where it is and the first collider met counts as its
// contact (a collision, or a trigger entry when that collider is a trigger), handed to every component of
// the projectile as the physics world would hand it. Triggers are reported and passed through.
#include "platform/physics/physics.h"

class ProjectileSweep : public zv::Component {
  public:
    void onEnable() override;
    void fixedUpdate() override;

    // The last object the sweep reported: the world's own contact with it a step later is the same contact.
    const zv::Object* swept() const { return swept_.get(); }
    bool delivering() const { return delivering_; }

  private:
    bool ownCollider(const zv::Collider& c) const;
    zv::Vec3 last_;
    zv::Ref<zv::Object> swept_;
    bool delivering_ = false;
};

namespace combat {
// True when `o` is the object the projectile's sweep already reported: its real contact is ignored.
bool alreadySwept(const zv::Component& self, const zv::Object* o);
}  // namespace combat
