/*
 * Connects colliders to the physics world and computes their world-space boxes. Enabling adds a
 * collider to the current world; disabling and destroying go through the world kept in its record,
 * so they do nothing without a record. Bounds start from worldBox, which reads the transforms at
 * each call.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
#include "platform/scene/registry.h"

namespace zv {

using physics_detail::World;

bool Bounds::contains(Vec3 p) const {
    Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// Touching counts: centres 2 apart with extents 1 and 1 give 2 <= 2, true.
bool Bounds::intersects(const Bounds& o) const {
    Vec3 d = center - o.center;
    Vec3 e = extents + o.extents;
    return std::fabs(d.x) <= e.x && std::fabs(d.y) <= e.y && std::fabs(d.z) <= e.z;
}

// Counted from creation, active or not: the world makes room for every collider that may join it.
Collider::Collider() {
    World::componentsChanged(1, 0);
}

// rec_ is not copied and stays null; the count must still rise, since the destructor lowers it for
// copies too.
Collider::Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger) {
    World::componentsChanged(1, 0);
}

Collider::~Collider() {
    World::componentsChanged(-1, 0);
    if (rec_) rec_->world->forgetCollider(rec_);
}

Rigidbody* Collider::attachedRigidbody() const {
    // A live record's answer is final, even when it is null; otherwise the walk starts at this
    // object and skips inactive bodies.
    if (rec_ && rec_->state == physics_detail::RecState::Live) return rec_->body ? rec_->body->rb : nullptr;
    for (const Object* o = &object(); o;
         o = o->transform().parent() ? &o->transform().parent()->object() : nullptr)
        if (Rigidbody* rb = o->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    physics_detail::Box b = physics_detail::worldBox(*this);
    // The box's extent along each world axis: its half edges projected by the rotation's columns.
    Vec3 ax = b.rotation * Vec3{b.half.x, 0, 0};
    Vec3 ay = b.rotation * Vec3{0, b.half.y, 0};
    Vec3 az = b.rotation * Vec3{0, 0, b.half.z};
    // Absolute values stop opposite signs cancelling: half edges of 1 turned 45 degrees about y
    // reach about 0.71 + 0.71 = 1.41 along x.
    Vec3 e = physics_detail::absVec(ax) + physics_detail::absVec(ay) + physics_detail::absVec(az);
    return {b.center, e};
}

void Collider::onEnable() {
    if (World* w = World::current()) w->addCollider(*this);
}

void Collider::onDisable() {
    if (rec_) rec_->world->removeCollider(rec_);
}

void Collider::onDestroy() {
    if (rec_) rec_->world->removeCollider(rec_);
}

namespace physics_detail {

Box worldBox(const Collider& c) {
    const Transform& t = c.transform();
    ColliderShape s = c.shape();
    Vec3 scale = t.lossyScale();
    Quat rot = t.rotation();
    // The centre keeps the scale's sign, so a negative scale mirrors the offset, while absVec
    // keeps half edges non-negative: scale -2, size 1 gives 1.
    return {t.position() + rot * zv::scale(scale, s.center), rot, absVec(zv::scale(scale, s.size)) * 0.5f};
}

}  // namespace physics_detail

ZV_COMPONENT(BoxCollider) {
    ZV_FIELDS(center, size);
    t.field("isTrigger",
            static_cast<bool BoxCollider::*>(&BoxCollider::isTrigger));  // declared in Collider
}

}  // namespace zv
