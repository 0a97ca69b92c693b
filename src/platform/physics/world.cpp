// The physics world over Bullet: its set-up, the fixed step and the hand-over to the engine.
#include "platform/physics/world.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace zv {

namespace physics_detail {

namespace {
// How far a moving box's broadphase leaf reaches ahead of it, in its own half-sizes: a car moving 0.4 m a
// step then leaves its leaf (and looks for new pairs) every few steps instead of at every one.
constexpr float kLeafLead = 0.5f;

// What a broadphase proxy stands for, for pair filtering.
struct Side {
    BodyRec* body = nullptr;
    bool trigger = false;
    bool solidless = false;  // a body proxy with no solid part: it touches nothing
};
Side sideOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kTagBody) {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        return {b, false, b->parts.empty()};
    }
    auto* r = static_cast<ColliderRec*>(o->getUserPointer());
    return {r->body, r->trigger, false};
}
}  // namespace

// Bullet's world without the passes the layer makes redundant.
struct World::Dynamics final : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // The layer refreshes an object's box wherever it moves one (after the step, on a teleport, on a move),
    // so the step's own pass over every box would do that work a second time.
    void updateAabbs() override {}
    // Bullet's damping is 0 (drag is ours), so this pass only predicts poses, and those serve continuous
    // collision, which no body enables, and boxes swept over the step, which the layer does not use.
    void predictUnconstraintMotion(btScalar) override {}
    void createPredictiveContacts(btScalar) override {}
    // Gravity and forces are ours too, applied as velocity before the step: Bullet's force sums stay 0.
    void applyGravity() override {}
    void clearForces() override {}
    // A body that is unturned and does not spin only slides: Bullet's integration would move its origin by
    // v dt (the same sum) and rebuild the same basis through a quaternion. Every other body goes to Bullet.
    void integrateTransforms(btScalar dt) override {
        turning_.resize(0);
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* b = m_nonStaticRigidBodies[i];
            if (!b->isActive() || b->isStaticOrKinematicObject() || !b->getAngularVelocity().isZero() ||
                !unturnedBasis(b->getWorldTransform().getBasis())) {
                turning_.push_back(b);
                continue;
            }
            b->setHitFraction(1);
            btTransform x = b->getWorldTransform();
            x.setOrigin(x.getOrigin() + b->getLinearVelocity() * dt);
            b->proceedToTransform(x);
        }
        if (turning_.size() > 0) integrateTransformsInternal(&turning_[0], turning_.size(), dt);
    }
    btAlignedObjectArray<btRigidBody*> turning_;  // kept between steps: it grows once
};

// The dispatcher with room for its manifold list made ahead.
struct World::Dispatcher final : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    void reserveManifolds(int n) { m_manifoldsPtr.reserve(n); }
};

struct World::Filter : btOverlapFilterCallback {
    World* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return world->needPair(static_cast<const btCollisionObject*>(a->m_clientObject),
                               static_cast<const btCollisionObject*>(b->m_clientObject));
    }
};

World::World(Engine& engine) : engine_(engine) {
    installBulletMemory();
    config_ = new btDefaultCollisionConfiguration();
    dispatcher_ = new Dispatcher(config_);
    dispatcher_->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, boxBoxAlgorithm());
    auto* tree = new btDbvtBroadphase();
    tree->setVelocityPrediction(kLeafLead);
    broadphase_ = tree;
    solver_ = new btSequentialImpulseConstraintSolver();
    world_ = new Dynamics(dispatcher_, broadphase_, solver_, config_);
    world_->setGravity(btVector3(0, 0, 0));  // applied per body, so useGravity is a plain switch
    world_->setForceUpdateAllAabbs(false);  // static boxes are refreshed when their transform moves
    // No body sweeps (continuous collision); without it a box is not also measured at the interpolated pose,
    // which is the pose itself here.
    world_->getDispatchInfo().m_useContinuous = false;
    filter_ = new Filter();
    filter_->world = this;
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_);
    bodies_.reserve(256);
    colliders_.reserve(512);
    contacts_.reserve(512);
    fresh_.reserve(512);
    events_.reserve(512);
    rayStack_.resize(128);
}

World::~World() {
    if (lastWorld_ == this) lastHooks_ = lastWorld_ = nullptr;
    // A dead record's component may be gone already; a live one's still points back at it.
    for (ColliderRec* r : colliders_) {
        if (r->state != RecState::Dead && r->collider) r->collider->rec_ = nullptr;
        if (r->object && r->object->getBroadphaseHandle()) world_->removeCollisionObject(r->object);
        delete r->object;
    }
    for (BodyRec* b : bodies_) {
        if (b->state != RecState::Dead && b->rb) b->rb->rec_ = nullptr;
        if (b->body && b->body->isInWorld()) world_->removeRigidBody(b->body);
        delete b->body;
        delete b->compound;
    }
    for (ColliderRec* r : colliders_) {
        delete r->shape;
        delete r;
    }
    for (BodyRec* b : bodies_)
        delete b;
    for (ColliderRec* r : spareColliders_)
        delete r;
    for (BodyRec* b : spareBodies_)
        delete b;
    for (btBoxShape* s : retiredShapes_)
        delete s;
    delete world_;
    delete solver_;
    delete broadphase_;
    delete dispatcher_;
    delete config_;
    delete filter_;
}

World* World::current() {
    if (!Engine::exists()) return nullptr;
    PhysicsHooks* hooks = Engine::current().physics();
    if (hooks != lastHooks_ || !hooks) {
        lastWorld_ = dynamic_cast<World*>(hooks);
        lastHooks_ = lastWorld_ ? hooks : nullptr;
    }
    return lastWorld_;
}

void World::adoptExisting() {
    for (Object* o : engine_.objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()))
                addBody(*rb);
            else if (auto* col = dynamic_cast<Collider*>(c.get()))
                addCollider(*col);
        }
    }
}

bool World::needPair(const btCollisionObject* a, const btCollisionObject* b) const {
    Side sa = sideOf(a), sb = sideOf(b);
    if (sa.body && sa.body == sb.body) return false;  // a body's own colliders never meet
    if (!sa.body && !sb.body) return false;  // static against static
    if (sa.solidless || sb.solidless) return false;
    if (sa.trigger || sb.trigger) return true;
    // Two solids matter only when one of them is pushed around by the solver.
    return (sa.body && !sa.body->kinematic) || (sb.body && !sb.body->kinematic);
}

void World::reserveForComponents() {
    const size_t nc = colliderComponents_, nb = bodyComponents_;
    if (nc <= reservedColliders_ && nb <= reservedBodies_) return;
    reservedColliders_ = std::max(reservedColliders_, nc);
    reservedBodies_ = std::max(reservedBodies_, nb);
    // A record made again within a step (a body coming on takes its colliders in anew, a trigger flag
    // switched) sits beside its dead one until the next step frees it.
    colliders_.reserve(2 * reservedColliders_);
    bodies_.reserve(2 * reservedBodies_);
    spareColliders_.reserve(2 * reservedColliders_);
    spareBodies_.reserve(2 * reservedBodies_);
    while (madeColliders_ < 2 * reservedColliders_) {
        spareColliders_.push_back(new ColliderRec());
        ++madeColliders_;
    }
    while (madeBodies_ < 2 * reservedBodies_) {
        spareBodies_.push_back(makeBodyRec());
        ++madeBodies_;
    }
    const size_t objects = reservedColliders_ + reservedBodies_;
    retiredShapes_.reserve(2 * reservedColliders_);  // a body's parts all taken off in one step
    contacts_.reserve(objects);
    fresh_.reserve(objects);
    events_.reserve(2 * objects);  // an exit and an enter for each pair that changes
    // A box per collider, and the one it replaces while its body is rebuilt; a proxy per collision object
    // with a leaf and an inner node in the broadphase tree; per body a compound beside the one it replaces,
    // and their child lists as they double on the way to a vehicle's parts.
    const size_t rc = reservedColliders_, rb = reservedBodies_;
    reserveBulletBlocks({{sizeof(btCollisionObject), rc},
                         {sizeof(btBoxShape), 2 * rc},
                         {sizeof(btDbvtProxy), objects},
                         {sizeof(btDbvtNode), 2 * objects},
                         {sizeof(btRigidBody), rb},
                         {sizeof(btCompoundShape), 2 * rb},
                         {sizeof(btCompoundShapeChild), 2 * rb},
                         {2 * sizeof(btCompoundShapeChild), 2 * rb},
                         {4 * sizeof(btCompoundShapeChild), rb},
                         {8 * sizeof(btCompoundShapeChild), rb}});
    static_cast<Dispatcher*>(dispatcher_)->reserveManifolds(static_cast<int>(objects));
    growPairCache(static_cast<int>(objects));
}

void World::growPairCache(int pairs) {
    btOverlappingPairCache* cache = broadphase_->getOverlappingPairCache();
    if (cache->getOverlappingPairArray().capacity() >= pairs) return;
    // The hashed cache sizes its hash table only as its pair list grows, in a private step: so grow the list
    // by adding stand-in pairs, then take them off again, last first, which leaves the real pairs' order
    // (the order contacts are found in) as it was.
    std::vector<btBroadphaseProxy> standIns(static_cast<size_t>(pairs) + 1);
    for (size_t i = 0; i < standIns.size(); ++i) {
        standIns[i].m_uniqueId = -1 - static_cast<int>(i);  // never a real proxy's id
        standIns[i].m_collisionFilterGroup = standIns[i].m_collisionFilterMask = -1;
    }
    cache->setOverlapFilterCallback(nullptr);  // ours reads each proxy's owner, which stand-ins lack
    const int added = pairs - cache->getNumOverlappingPairs();
    for (int i = 0; i < added; ++i)
        cache->addOverlappingPair(&standIns[i], &standIns[i + 1]);
    for (int i = added - 1; i >= 0; --i)
        cache->removeOverlappingPair(&standIns[i], &standIns[i + 1], dispatcher_);
    cache->setOverlapFilterCallback(filter_);
}

void World::prepareQuery() {
    reserveForComponents();
    flushPending();
    if (Transform::changeCount() != seenChanges_) {
        syncPoses();
        flushPending();
    }
}

void World::prepareBodies(float dt) {
    const float inv = 1.0f / dt;
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyRec* b = bodies_[i];
        if (b->state != RecState::Live || !b->body) continue;
        Rigidbody& rb = *b->rb;
        if (b->kinematic) {
            Vec3 p = b->xf->position();
            b->kinematicVelocity = (p - b->lastStepPosition) * inv;
            b->lastStepPosition = p;
            b->stepVelocity = b->kinematicVelocity;
        } else {
            // Velocity first gains the step's forces, then loses drag: v' = (v + a dt) / (1 + drag dt).
            btRigidBody& body = *b->body;
            Vec3 v = fromBt(body.getLinearVelocity());
            Vec3 a = rb.acceleration_ + rb.force_ / std::max(rb.mass, kMinMass);
            if (rb.useGravity) a += gravity_;
            v = zv::scale(v + a * dt, freeLinearAxes(b->constraints)) *
                (1.0f / (1.0f + std::max(rb.drag, 0.0f) * dt));
            Vec3 w = fromBt(body.getAngularVelocity());
            Vec3 alpha = fromBt(body.getInvInertiaTensorWorld() * toBt<btVector3>(rb.torque_)) +
                         rb.angularAcceleration_;
            w = zv::scale(w + alpha * dt, freeAngularAxes(b->constraints)) *
                (1.0f / (1.0f + std::max(rb.angularDrag, 0.0f) * dt));
            float speed = w.length();
            float maxW = std::max(rb.maxAngularVelocity, 0.0f);
            if (speed > maxW) w = speed > 0 ? w * (maxW / speed) : w;
            body.setLinearVelocity(toBt<btVector3>(v));
            body.setAngularVelocity(toBt<btVector3>(w));
            b->stepVelocity = v;
        }
        rb.force_ = rb.acceleration_ = rb.torque_ = rb.angularAcceleration_ = Vec3{};
    }
}

void World::writeBack() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyRec* b = bodies_[i];
        if (b->state != RecState::Live || !b->body || b->kinematic) continue;
        const btTransform& x = b->body->getWorldTransform();
        const Quat q = unturnedBasis(x.getBasis()) ? Quat::identity() : fromBtQuat(x.getRotation());
        const Vec3 p = fromBt(x.getOrigin()) - turn(q, b->com);
        Transform& t = *b->xf;
        const bool moved = !(t.position() == p), turned = !(t.rotation() == q);
        if (moved) t.setPosition(p);
        if (turned) t.setRotation(q);
        b->seenVersion = t.version();
        for (ColliderRec* r : b->parts)
            r->seenVersion = r->xf->version();
        for (ColliderRec* r : b->riders)
            r->seenVersion = r->xf->version();
        if (!moved && !turned) continue;  // its boxes hold, to rounding
        const Vec3 at = t.position();
        const Quat rot = t.rotation();
        for (ColliderRec* r : b->riders) {
            const Box& rel = r->riderBox;
            r->box = r->hitBox = {at + turn(rot, rel.center), turn(rot, rel.rotation), rel.half};
            placeObject(r);
        }
        placeParts(b, q);
        // The only refresh of its box this step: the next step's pairs and the ray casts before it see it.
        refreshBox(b->body);
    }
    seenChanges_ = Transform::changeCount();
}

void World::step(float dt) {
    Defer d(*this);
    reserveForComponents();
    collectGarbage();  // nothing is queued yet, so no event still points at a dead record
    pollFields();
    flushPending();
    syncPoses();
    flushPending();
    prepareBodies(dt);
    world_->stepSimulation(dt, 0);  // exactly one step of dt: the determinism recipe
    writeBack();
    findContacts();
}  // the contacts' callbacks run as `d` closes

}  // namespace physics_detail

Vec3 Physics::gravity() {
    physics_detail::World* w = physics_detail::World::current();
    return w ? w->gravity() : Vec3{0, -9.81f, 0};
}

void Physics::setGravity(Vec3 g) {
    if (physics_detail::World* w = physics_detail::World::current()) w->setGravity(g);
}

void installPhysics(Engine& engine) {
    auto world = std::make_unique<physics_detail::World>(engine);
    physics_detail::World* raw = world.get();
    engine.setPhysics(std::move(world));
    raw->adoptExisting();
}

}  // namespace zv
