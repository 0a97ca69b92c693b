#pragma once
// The physics world's internals, shared by the physics .cpp files only. Bullet types are only
// forward-declared here: their headers stay inside the .cpp files.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/object/engine.h"
#include "platform/physics/physics.h"

class btBoxShape;
class btBroadphaseInterface;
struct btCollisionAlgorithmCreateFunc;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
struct btDbvtNode;
class btCompoundShape;
class btConstraintSolver;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace zv::physics_detail {

// Bullet's vector and quaternion types, spelled without their headers.
template <class V>
V toBt(Vec3 v) {
    return V(v.x, v.y, v.z);
}
template <class V>
Vec3 fromBt(const V& v) {
    return {v.x(), v.y(), v.z()};
}
template <class Q>
Q toBtQuat(Quat q) {
    return Q(q.x, q.y, q.z, q.w);
}
template <class Q>
Quat fromBtQuat(const Q& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// Exactly the identity basis (Bullet's btMatrix3x3), as Bullet builds it from the unit quaternion: the
// unturned pose, whose boxes and contacts need no rotation.
template <class M>
inline bool unturnedBasis(const M& m) {
    // One branch for nine tests: `&` rather than `&&`.
    return (m[0][0] == 1) & (m[1][1] == 1) & (m[2][2] == 1) & (m[0][1] == 0) & (m[0][2] == 0) &
           (m[1][0] == 0) & (m[1][2] == 0) & (m[2][0] == 0) & (m[2][1] == 0);
}

// q * v and a * b, free for the unturned rotation: most bodies on a road never turn.
inline bool unturned(Quat q) {
    return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1;
}
inline Vec3 turn(Quat q, Vec3 v) {
    return unturned(q) ? v : q * v;
}
inline Quat turn(Quat a, Quat b) {
    return unturned(a) ? b : a * b;
}

inline Vec3 absVec(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

class World;
struct BodyRec;

// What a Bullet collision object's user pointer is.
constexpr int kTagBody = 1;  // a BodyRec: a body's solid parts
constexpr int kTagCollider = 2;  // a ColliderRec with an object of its own

// An oriented box: what every collider turns into, and what ray casts test.
struct Box {
    Vec3 center;  // world space, or the body object's frame for a body's part
    Quat rotation;
    Vec3 half;  // half the edges, scale applied
    bool operator==(const Box&) const = default;
};

// The collider's box in world space, from the current transforms.
Box worldBox(const Collider& c);

// Parents from a collider's object up to its body's object (or the root), to notice a re-parenting.
struct Ancestry {
    static constexpr int kMax = 8;
    std::array<const Object*, kMax> chain{};
    int length = -1;  // -1: deeper than kMax, checked the slow way every time
};

enum class RecState : uint8_t { Pending, Live, Dead };

// One collider in the world. A solid collider under a body is a part of the body's shape; every other
// collider (static, or a trigger under a body) is a collision object of its own.
struct ColliderRec {
    World* world = nullptr;
    Collider* collider = nullptr;  // valid while Pending or Live; a Dead record keeps it for its exits
    const Transform* xf = nullptr;  // the collider's object's, while `collider` is valid
    uint32_t id = 0;  // creation order: sorts contacts so callbacks run in a reproducible order
    RecState state = RecState::Pending;
    BodyRec* body = nullptr;
    bool trigger = false;
    bool part = false;  // solid under a body: a child of the body's shape
    btCollisionObject* object = nullptr;  // own collision object when not a part
    btBoxShape* shape = nullptr;
    ColliderShape desc;
    Box box;  // world space for own objects, the body object's frame for parts
    Box riderBox;  // for triggers under a body: the box in the body object's frame, to follow its pose
    Box hitBox;  // world space, what ray casts test; for parts, kept up to date with the body's pose
    Quat partRotation;  // for parts: rotation relative to the body's centre of mass frame
    Vec3 partOffset;  // for parts: box centre relative to the centre of mass, body object's axes
    uint32_t seenVersion = 0;
    bool geometryDirty = false;  // its fields changed: rebuild the box at the next step
    // The stay phases its listeners handle, as of Object::stayListenersAdded() == listenersSeen.
    uint32_t stayListeners = 0;
    uint64_t listenersSeen = ~0ull;
    Ancestry ancestry;
};

struct BodyRec {
    World* world = nullptr;
    Rigidbody* rb = nullptr;
    Transform* xf = nullptr;  // the body's object's, while `rb` is valid
    uint32_t id = 0;
    RecState state = RecState::Pending;
    btRigidBody* body = nullptr;
    btCollisionShape* shape = nullptr;  // a part's box when there is one part at the centre, else compound
    btCompoundShape* compound = nullptr;
    std::vector<ColliderRec*> parts;  // solid colliders, in compound child order (a contact's index)
    std::vector<ColliderRec*> riders;  // triggers under the body, with objects of their own
    Vec3 com;  // centre of mass in the body object's frame (its rotation, world units)
    bool kinematic = false;
    bool shapeDirty = true;
    float mass = 0;
    Freeze constraints = Freeze::None;
    uint32_t seenVersion = 0;
    Vec3 lastStepPosition;  // kinematic: where the previous step found it
    Vec3 kinematicVelocity;
    Vec3 stepVelocity;  // before the step's contact response
};

// A touching pair, lower id first.
struct Contact {
    ColliderRec* a = nullptr;
    ColliderRec* b = nullptr;
    uint64_t key = 0;
    Vec3 point;
    Vec3 normal;  // pushes a away from b
    float separation = 0;
    bool trigger = false;
    bool entered = false;  // its enter was delivered, so it owes an exit
    bool removed = false;  // a side left the world; its exit is already queued
};

enum class EventKind : uint8_t { Enter, Stay, Exit };

struct Event {
    EventKind kind;
    int contact = -1;  // index into World::contacts_ for enter and stay
    Contact data;
};

// Routes Bullet's allocations through blocks kept by size (bullet_memory.cpp); call before any Bullet object
// exists.
void installBulletMemory();
// Carves blocks ahead for what Bullet will ask for: `count` blocks of `size` bytes per entry, counting those
// made already (in use or free). Sizes that share a block class add up.
struct BlockDemand {
    std::size_t size;
    std::size_t count;
};
void reserveBulletBlocks(std::initializer_list<BlockDemand> demand);

// A fresh body record with room for a vehicle's parts.
BodyRec* makeBodyRec();

// Bullet's box-box contacts with a short way for unturned pairs (box_box.cpp).
btCollisionAlgorithmCreateFunc* boxBoxAlgorithm();

// 1 on the axes a body may move (turn) along, 0 on frozen ones; world axes.
Vec3 freeLinearAxes(Freeze c);
Vec3 freeAngularAxes(Freeze c);

class World final : public PhysicsHooks {
  public:
    static constexpr float kMinMass = 1e-4f;  // kg; a lighter or massless body is treated as this

    explicit World(Engine& engine);
    ~World() override;

    // The current engine's world, if it has one.
    static World* current();

    void step(float dt) override;

    // Component hooks.
    void addCollider(Collider& c);
    void removeCollider(ColliderRec* r);  // exits to both sides; safe inside callbacks
    void forgetCollider(ColliderRec* r);  // the component is going away without callbacks
    void addBody(Rigidbody& b);
    void removeBody(BodyRec* r);
    void forgetBody(BodyRec* r);
    // Takes in every active body and collider that exists already.
    void adoptExisting();

    // Collider and Rigidbody components alive in the process, active or not: each may join the world.
    static void componentsChanged(int colliders, int bodies) {
        colliderComponents_ += colliders;
        bodyComponents_ += bodies;
    }

    // Makes pending records real and moved transforms current, for a query between steps.
    void prepareQuery();
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& out, uint32_t mask);
    // Rays that start inside a box miss it.
    static bool rayBox(const Box& box, Vec3 origin, Vec3 dir, float maxDistance, float& t, Vec3& normal);

    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g) { gravity_ = g; }

    // Pair filtering: Bullet's broadphase asks for every pair of overlapping boxes it finds.
    bool needPair(const btCollisionObject* a, const btCollisionObject* b) const;

  private:
    // bodies.cpp
    void materializeCollider(ColliderRec* r);
    void rebuildBodyShape(BodyRec* r);
    void refreshBodyFlags(BodyRec* r);
    void addObject(ColliderRec* r);
    void removeObject(ColliderRec* r);
    void reshapeObject(ColliderRec* r);
    void readdBody(BodyRec* b);
    void detachCollider(ColliderRec* r, bool events);
    void reattachSubtree(BodyRec* r);
    // Leaves the world (with exits when asked) and, if still active, comes back as a new record.
    void repend(ColliderRec* r, bool events);
    BodyRec* resolveBody(const Collider& c, Ancestry& out) const;
    bool ancestryHolds(const ColliderRec& r) const;
    void computeBox(ColliderRec* r) const;
    void placeObject(ColliderRec* r);
    void refreshBox(btCollisionObject* o);  // its broadphase box, from its pose
    void teleportBody(BodyRec* r);
    void placeParts(BodyRec* b, Quat q);  // the parts' world boxes from the body's Bullet pose, turned by q
    void syncPoses();
    void pollFields();
    void flushPending();
    void prepareBodies(float dt);
    void writeBack();
    void collectGarbage();

    // contacts.cpp
    void findContacts();
    void dropContacts(ColliderRec* r, bool exits);
    void drain();
    void deliver(const Event& e);

    // Records, Bullet's blocks and tables for every collider and body component there is, made when they
    // are created (a scene's load, a pool's filling) rather than when they first join the world together.
    void reserveForComponents();
    void growPairCache(int pairs);

    ColliderRec* newColliderRec(Collider& c);
    BodyRec* newBodyRec(Rigidbody& b);
    // Records that left the world are kept for the next ones to join: a pooled object that comes back
    // every shot makes no new record.
    std::vector<ColliderRec*> spareColliders_;
    std::vector<BodyRec*> spareBodies_;
    size_t madeColliders_ = 0, madeBodies_ = 0;  // records ever made, live, dead or spare
    size_t reservedColliders_ = 0, reservedBodies_ = 0;
    inline static size_t colliderComponents_ = 0, bodyComponents_ = 0;

    Engine& engine_;
    btDefaultCollisionConfiguration* config_ = nullptr;
    btCollisionDispatcher* dispatcher_ = nullptr;
    btBroadphaseInterface* broadphase_ = nullptr;
    btConstraintSolver* solver_ = nullptr;
    btDiscreteDynamicsWorld* world_ = nullptr;
    struct Filter;
    struct Dispatcher;
    Filter* filter_ = nullptr;

    Vec3 gravity_{0, -9.81f, 0};
    uint32_t nextId_ = 1;
    uint64_t seenChanges_ = ~0ull;  // Transform::changeCount() when poses were last synced
    bool pendingWork_ = false;  // records wait to be made real
    int deferDepth_ = 0;  // inside the world's own work or a callback: events queue, the outermost drains

    bool garbage_ = false;  // dead records wait to be freed at the next step
    std::vector<BodyRec*> bodies_;  // creation order; dead ones are freed at the next step
    std::vector<ColliderRec*> colliders_;
    std::vector<Contact> contacts_;  // sorted by key
    std::vector<Contact> fresh_;
    std::vector<Event> events_;
    std::vector<btBoxShape*> retiredShapes_;  // removed parts' boxes, freed once their body is rebuilt
    struct RayEntry {
        const btDbvtNode* node;
        float enter;  // where the ray enters the node's box, metres
    };
    std::vector<RayEntry> rayStack_;  // grows only for trees deeper than its initial size

    // The engine whose world current() found last: a ray cast a car asks for it every step.
    inline static const PhysicsHooks* lastHooks_ = nullptr;
    inline static World* lastWorld_ = nullptr;

    struct Dynamics;
    struct Defer;
};

// Work that may remove records queues their exits; the outermost scope delivers them.
struct World::Defer {
    World& w;
    explicit Defer(World& world) : w(world) { ++w.deferDepth_; }
    ~Defer() {
        if (--w.deferDepth_ == 0 && !w.events_.empty()) w.drain();
    }
    Defer(const Defer&) = delete;
    Defer& operator=(const Defer&) = delete;
};

}  // namespace zv::physics_detail
