#pragma once
// The physics world: bodies, colliders, contacts and ray casts over the engine's fixed step.
// Contacts of a step reach the components of both sides right after it, disabled components included.
#include <cstdint>
#include <limits>

#include "platform/object/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace zv {

constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
constexpr uint32_t kAllLayers = ~0u;

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, when it has one
    // The collider's body object when it has a body, else the collider's object (conventional).
    Object* object = nullptr;
    Vec3 point;
    Vec3 normal;  // of the surface hit, unit
    float distance = 0;  // metres from the origin
};

class Physics {
  public:
    // The nearest collider (triggers included) whose object's layer is in the mask, along the ray.
    // A ray that starts inside a collider does not hit it. Sees transforms moved since the last step.
    static bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& out,
                        uint32_t layerMask = kDefaultRaycastLayers);
    static bool raycast(Vec3 origin, Vec3 direction,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        uint32_t layerMask = kDefaultRaycastLayers);

    static Vec3 gravity();  // m/s^2, (0, -9.81, 0) unless changed
    static void setGravity(Vec3 g);
};

// Creates the engine's physics world (Bullet) and hands it to the engine; bodies and colliders that
// already exist and are active join it.
void installPhysics(Engine& engine);

}  // namespace zv
