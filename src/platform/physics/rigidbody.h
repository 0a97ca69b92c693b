#pragma once
// A simulated body. Its colliders are those on its object and below it (down to the next body).
// Moving its transform teleports it at the next step; a dynamic body writes its pose back after each step.
#include <cstdint>

#include "platform/object/object.h"

namespace zv {

namespace physics_detail {
struct BodyRec;
class World;
}  // namespace physics_detail

enum class ForceMode {
    Force,  // newtons (or newton-metres), spread over the next step
    Impulse,  // newton-seconds (newton-metre-seconds), added to the velocity at once
    Acceleration,  // m/s^2 (rad/s^2) over the next step, whatever the mass
    VelocityChange,  // m/s (rad/s) added at once, whatever the mass
};

// Axis locks in world space; the bit values are those scene data use.
enum class Freeze : uint32_t {
    None = 0,
    PositionX = 2,
    PositionY = 4,
    PositionZ = 8,
    RotationX = 16,
    RotationY = 32,
    RotationZ = 64,
    Position = 14,
    Rotation = 112,
    All = 126,
};
constexpr Freeze operator|(Freeze a, Freeze b) {
    return static_cast<Freeze>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr Freeze operator&(Freeze a, Freeze b) {
    return static_cast<Freeze>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr Freeze operator~(Freeze a) {
    return static_cast<Freeze>(~static_cast<uint32_t>(a) & static_cast<uint32_t>(Freeze::All));
}

class Rigidbody : public Component {
  public:
    // Read by the world at every step; change them at any time.
    float mass = 1;  // kg
    float drag = 0;  // velocity scaled by 1 / (1 + drag * step) every step
    float angularDrag = 0.05f;  // the same for the angular velocity
    float maxAngularVelocity = 7;  // rad/s
    bool useGravity = true;
    bool isKinematic = false;  // moved only through its transform; pushes dynamic bodies, feels nothing
    Freeze constraints = Freeze::None;

    Rigidbody();
    Rigidbody(const Rigidbody& o);  // a copy starts outside the world, at rest
    ~Rigidbody() override;

    void setConstraints(Freeze mask) { constraints = mask; }
    void clearConstraint(Freeze flag) { constraints = constraints & ~flag; }
    bool frozen(Freeze flag) const { return (constraints & flag) == flag; }

    // World space, m/s and rad/s. A kinematic body reports how fast its transform moved it over the last
    // step and ignores the setters and forces.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);

    void addForce(Vec3 f, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 f, ForceMode mode = ForceMode::Force);  // in the body's own axes
    void addTorque(Vec3 t, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 t, ForceMode mode = ForceMode::Force);

    // The body's pose (its object's pose); setting it teleports the body and its transform.
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 worldCenterOfMass() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class physics_detail::World;
    physics_detail::BodyRec* rec_ = nullptr;
    // The velocities while the body is outside the world; it joins with them.
    Vec3 velocity_, angularVelocity_;
    // Continuous pushes for the next step, cleared by it.
    Vec3 force_, acceleration_, torque_, angularAcceleration_;
};

}  // namespace zv
