/*
 * Casts a ray each physics step along the path covered since the last one and hands what it meets
 * to the projectile's own components as contact callbacks. swept_ holds the last object reported,
 * so alreadySwept() lets those components drop the world's later contact with it. delivering_ is
 * raised during the hand-over, so they do not drop the sweep's own call.
 */
#include "combat/ProjectileSweep.h"

#include "platform/scene/registry.h"

namespace {
constexpr int kMaxSkips = 4;  // own colliders and the like passed along one sweep
constexpr float kPast = 1e-3f;  // metres past a skipped surface
}  // namespace

void ProjectileSweep::onEnable() {
    // A reused copy would otherwise sweep from the end of its last flight to its new place.
    last_ = transform().position();
    swept_ = {};
}

bool ProjectileSweep::ownCollider(const zv::Collider& c) const {
    for (const zv::Transform* t = &c.transform(); t; t = t->parent())
        if (&t->object() == &object()) return true;
    return false;
}

void ProjectileSweep::fixedUpdate() {
    zv::Vec3 now = transform().position();
    zv::Vec3 from = last_;
    last_ = now;
    zv::Vec3 d = now - from;
    float len = d.length();
    if (len <= 0) return;
    zv::Vec3 dir = d / len;
    zv::RaycastHit hit;
    // At most five casts: the first and four restarts.
    for (int i = 0; i <= kMaxSkips && len > 0; ++i) {
        if (!zv::Physics::raycast(from, dir, len, hit)) return;
        if (!ownCollider(*hit.collider) && hit.collider->enabled() && hit.object != swept_.get()) {
            zv::Collider* other = hit.collider;
            swept_ = hit.object;
            delivering_ = true;
            if (other->isTrigger) {
                // A trigger volume (a car's look-ahead) does not stop the projectile: the sweep goes on.
                for (auto& c : object().components())
                    c->onTriggerEnter(*other);
                delivering_ = false;
            } else {
                zv::Collision col;
                col.collider = other;
                col.rigidbody = hit.rigidbody;
                col.object = hit.object;
                col.point = hit.point;
                col.normal = hit.normal;
                for (auto& c : object().components())
                    c->onCollisionEnter(col);
                delivering_ = false;
                return;
            }
        }
        // A hit at 2 m in a 6 m step restarts at 2.001 m with 3.999 m left, so the same surface is
        // not met again at once.
        float step = hit.distance + kPast;
        from = from + dir * step;
        len -= step;
    }
}

namespace combat {
bool alreadySwept(const zv::Component& self, const zv::Object* o) {
    const ProjectileSweep* s = self.object().getComponent<ProjectileSweep>();
    return s && o && !s->delivering() && s->swept() == o;
}
}  // namespace combat

ZV_COMPONENT(ProjectileSweep) {}
