#pragma once
// Colliders: shapes on an object. Without a body above them they are static; under a body they are
// parts of it. A trigger reports overlaps and pushes nothing.
#include "platform/object/object.h"

namespace zv {

class Rigidbody;
namespace physics_detail {
struct ColliderRec;
class World;
}  // namespace physics_detail

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center;
    Vec3 extents;  // half the size

    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool contains(Vec3 p) const;
    bool intersects(const Bounds& o) const;
};

enum class ShapeKind { Box };

// What the physics world builds for a collider, in the collider's object's local space.
struct ColliderShape {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center;
    Vec3 size{1, 1, 1};  // box edges, before the object's scale
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
  public:
    bool isTrigger = false;

    Collider();
    Collider(const Collider& o);  // a copy starts outside the world
    ~Collider() override;

    virtual ColliderShape shape() const = 0;
    // The body this collider is a part of: the nearest active body on its object or above it.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape, from the current transforms.
    Bounds bounds() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class physics_detail::World;
    physics_detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider : public Collider {
  public:
    Vec3 center;  // in the object's local space, before its scale
    Vec3 size{1, 1, 1};

    ColliderShape shape() const override { return {ShapeKind::Box, center, size}; }
};

// One side's view of a contact between two solid colliders.
struct Collision {
    Collider* collider = nullptr;  // the other side's collider
    Rigidbody* rigidbody = nullptr;  // the other side's body, when it has one
    // The other side's body object when it has a body, else the collider's object (conventional).
    Object* object = nullptr;
    Vec3 point;  // world space, between the two surfaces
    Vec3 normal;  // unit, pushing this side away from the other
    float separation = 0;  // negative while penetrating, metres
    Vec3 relativeVelocity;  // this side's velocity minus the other's, before the step's response
};

}  // namespace zv
