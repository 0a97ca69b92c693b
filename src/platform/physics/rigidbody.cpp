/*
 * Lets callers read, set and push a body whether or not Bullet is simulating it. While the world's
 * record is live, velocities go to and from the Bullet body; otherwise they rest in the
 * component's own members. Instant pushes become velocity changes through the same setters, so
 * frozen axes hold for them too, while continuous pushes only add up in members for the next step.
 * The pose is the transform's throughout. At the end, a codec turns scene data into the axis
 * locks.
 */
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <string>

#include "platform/physics/world.h"
#include "platform/scene/registry.h"

namespace zv {

using physics_detail::fromBt;
using physics_detail::toBt;
using physics_detail::World;

namespace {

// 1 on free axes, 0 on frozen ones (world axes).
Vec3 linearMask(Freeze c) {
    auto f = [c](Freeze axis) { return (c & axis) == axis ? 0.0f : 1.0f; };
    return {f(Freeze::PositionX), f(Freeze::PositionY), f(Freeze::PositionZ)};
}
Vec3 angularMask(Freeze c) {
    auto f = [c](Freeze axis) { return (c & axis) == axis ? 0.0f : 1.0f; };
    return {f(Freeze::RotationX), f(Freeze::RotationY), f(Freeze::RotationZ)};
}

}  // namespace

// Counted from creation, active or not: the world makes room for every body that may join it.
Rigidbody::Rigidbody() {
    World::componentsChanged(0, 1);
}

// The record pointer, velocities and gathered pushes keep their defaults: with a copied record,
// both destructors would hand the same one to the world. A new setting must be added to this list
// by hand, or copies lose it.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass(o.mass),
      drag(o.drag),
      angularDrag(o.angularDrag),
      maxAngularVelocity(o.maxAngularVelocity),
      useGravity(o.useGravity),
      isKinematic(o.isKinematic),
      constraints(o.constraints) {
    // Copies are counted too, since the destructor takes one off for them as well.
    World::componentsChanged(0, 1);
}

Rigidbody::~Rigidbody() {
    World::componentsChanged(0, -1);
    if (rec_) rec_->world->forgetBody(rec_);
}

void Rigidbody::onEnable() {
    // Without a world this does nothing; a body enabled that early joins when the world is
    // installed.
    if (World* w = World::current()) w->addBody(*this);
}

void Rigidbody::onDisable() {
    if (rec_) rec_->world->removeBody(rec_);
}

void Rigidbody::onDestroy() {
    if (rec_) rec_->world->removeBody(rec_);
}

// A body in the world with a Bullet body behind it; a pending one keeps its velocities here.
static btRigidBody* simulated(const physics_detail::BodyRec* r) {
    // Null both for no record and for one that is not live, so one test tells callers whose state
    // to use.
    return r && r->state == physics_detail::RecState::Live ? r->body : nullptr;
}

Vec3 Rigidbody::velocity() const {
    btRigidBody* b = simulated(rec_);
    if (!b) return velocity_;
    return rec_->kinematic ? rec_->kinematicVelocity : fromBt(b->getLinearVelocity());
}

// The mask comes first, so both paths store a velocity without frozen parts: with PositionY
// frozen, (3, 5, 0) becomes (3, 0, 0). A live kinematic body drops the value.
void Rigidbody::setVelocity(Vec3 v) {
    v = scale(v, linearMask(constraints));
    if (btRigidBody* b = simulated(rec_)) {
        if (!rec_->kinematic) b->setLinearVelocity(toBt<btVector3>(v));
    } else {
        velocity_ = v;
    }
}

Vec3 Rigidbody::angularVelocity() const {
    btRigidBody* b = simulated(rec_);
    if (!b) return angularVelocity_;
    return rec_->kinematic ? Vec3{} : fromBt(b->getAngularVelocity());
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    w = scale(w, angularMask(constraints));
    if (btRigidBody* b = simulated(rec_)) {
        if (!rec_->kinematic) b->setAngularVelocity(toBt<btVector3>(w));
    } else {
        angularVelocity_ = w;
    }
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    // The floor keeps the division below finite for a zero mass. An impulse of 10 on a mass of 2
    // adds 5 m/s.
    float m = std::max(mass, World::kMinMass);
    switch (mode) {
        case ForceMode::Force:
            force_ += f;
            break;
        case ForceMode::Acceleration:
            acceleration_ += f;
            break;
        case ForceMode::Impulse:
            if (!isKinematic) setVelocity(velocity() + f / m);
            break;
        case ForceMode::VelocityChange:
            if (!isKinematic) setVelocity(velocity() + f);
            break;
    }
}

void Rigidbody::addRelativeForce(Vec3 f, ForceMode mode) {
    // Turned to world axes at the time of the call; a later rotation does not redirect a push
    // already gathered.
    addForce(rotation() * f, mode);
}

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            torque_ += t;
            break;
        case ForceMode::Acceleration:
            angularAcceleration_ += t;
            break;
        case ForceMode::Impulse:
            if (isKinematic) break;
            if (btRigidBody* b = simulated(rec_)) {
                // The inverse inertia tensor in world axes turns an angular impulse into a change
                // of angular velocity.
                setAngularVelocity(angularVelocity() +
                                   fromBt(b->getInvInertiaTensorWorld() * toBt<btVector3>(t)));
            } else {
                // Outside the world the inertia is not known yet: a unit cube's, of this mass.
                float m = std::max(mass, World::kMinMass);
                // A unit cube's inertia is m / 6, hence the factor 6 / m: an impulse of 1 on a
                // mass of 3 adds 2 rad/s.
                setAngularVelocity(angularVelocity() + t * (6.0f / m));
            }
            break;
        case ForceMode::VelocityChange:
            if (!isKinematic) setAngularVelocity(angularVelocity() + t);
            break;
    }
}

void Rigidbody::addRelativeTorque(Vec3 t, ForceMode mode) {
    addTorque(rotation() * t, mode);
}

Vec3 Rigidbody::position() const {
    return transform().position();
}
void Rigidbody::setPosition(Vec3 p) {
    transform().setPosition(p);
}
Quat Rigidbody::rotation() const {
    return transform().rotation();
}
void Rigidbody::setRotation(Quat q) {
    transform().setRotation(q);
}

Vec3 Rigidbody::worldCenterOfMass() const {
    // The offset is in the body's own axes, so it is rotated before being added. Without a live
    // record the result is the object's position.
    Vec3 com = rec_ && rec_->state == physics_detail::RecState::Live ? rec_->com : Vec3{};
    return transform().position() + transform().rotation() * com;
}

namespace physics_detail {

Vec3 freeLinearAxes(Freeze c) {
    return linearMask(c);
}
Vec3 freeAngularAxes(Freeze c) {
    return angularMask(c);
}

}  // namespace physics_detail

// Scene data gives the constraints as the bit mask or as names joined by '|': "PositionY|Rotation".
template <>
struct FieldCodec<Freeze> {
    static bool read(const Value& v, Freeze& out, LoadContext& c, std::string& err) {
        if (v.kind == Value::Number) {
            int i = 0;
            if (!FieldCodec<int>::read(v, i, c, err)) return false;
            // 6 passes as PositionX and PositionY together; 1 and 128 fail, as does any negative
            // number.
            if (i < 0 || (static_cast<uint32_t>(i) & ~static_cast<uint32_t>(Freeze::All)) != 0) {
                err = "constraints mask " + std::to_string(i) + " has bits outside 126 (2..64)";
                return false;
            }
            out = static_cast<Freeze>(i);
            return true;
        }
        std::string s;
        if (!FieldCodec<std::string>::read(v, s, c, err)) return false;
        static const std::pair<const char*, Freeze> names[] = {
            {"None", Freeze::None},           {"PositionX", Freeze::PositionX},
            {"PositionY", Freeze::PositionY}, {"PositionZ", Freeze::PositionZ},
            {"RotationX", Freeze::RotationX}, {"RotationY", Freeze::RotationY},
            {"RotationZ", Freeze::RotationZ}, {"Position", Freeze::Position},
            {"Rotation", Freeze::Rotation},   {"All", Freeze::All}};
        Freeze mask = Freeze::None;
        size_t start = 0;
        // The <= lets an empty last part through to the lookup, so empty text or a trailing '|' is
        // reported as an unknown constraint. Names must match exactly, spaces included.
        // "PositionY|Rotation" gives 4 | 112 = 116.
        while (start <= s.size()) {
            size_t bar = s.find('|', start);
            std::string part = s.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            bool known = false;
            for (auto& [n, f] : names)
                if (part == n) {
                    mask = mask | f;
                    known = true;
                }
            if (!known) {
                err = "unknown constraint '" + part +
                      "' (None, PositionX/Y/Z, RotationX/Y/Z, Position, Rotation, All, joined by '|')";
                return false;
            }
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        // Written only once every name is known, so a failed read leaves the caller's value as it
        // was.
        out = mask;
        return true;
    }
    static std::string print(Freeze f) { return std::to_string(static_cast<uint32_t>(f)); }
};

ZV_COMPONENT(Rigidbody) {
    ZV_FIELDS(mass, drag, angularDrag, maxAngularVelocity, isKinematic, useGravity, constraints);
}

}  // namespace zv
