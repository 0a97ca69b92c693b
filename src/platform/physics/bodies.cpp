// Records of bodies and colliders: joining and leaving the world, shapes, poses and field changes.
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/physics/world.h"

namespace zv::physics_detail {

namespace {

constexpr float kMinHalf = 1e-3f;  // m; a flat box keeps this much thickness for Bullet

const Object* parentOf(const Object* o) {
    const Transform* p = o->transform().parent();
    return p ? &p->object() : nullptr;
}

// Pose and scale of `o` in the frame of its ancestor `top` (top's own scale included), built from the
// local transforms only: a body moving leaves its parts' numbers bit for bit the same.
struct Rel {
    Vec3 pos;
    Quat rot;
    Vec3 scale;
};
// Recurses up to `top` and composes on the way back down. A child's position is scaled by the
// scales above it, not by its own: with `top` at scale 2, a child at local (1, 0, 0) with scale 3
// gives position (2, 0, 0) and scale 6.
Rel relativeTo(const Object& o, const Object& top) {
    const Object* p = parentOf(&o);
    if (&o == &top || !p) return {Vec3{}, Quat::identity(), top.transform().lossyScale()};
    Rel r = relativeTo(*p, top);
    const Transform& t = o.transform();
    return {r.pos + r.rot * zv::scale(r.scale, t.localPosition()), r.rot * t.localRotation(),
            zv::scale(r.scale, t.localScale())};
}

btBoxShape* makeBox(Vec3 half) {
    return new btBoxShape(
        btVector3(std::max(half.x, kMinHalf), std::max(half.y, kMinHalf), std::max(half.z, kMinHalf)));
}

btTransform toBtTransform(Vec3 p, Quat q) {
    if (unturned(q)) return btTransform(btMatrix3x3::getIdentity(), toBt<btVector3>(p));  // the same basis
    return btTransform(toBtQuat<btQuaternion>(q), toBt<btVector3>(p));
}

template <class T>
void eraseOne(std::vector<T*>& v, T* x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
}

}  // namespace

BodyRec* makeBodyRec() {
    auto* r = new BodyRec();
    // Room for a vehicle's parts up front: a recycled record keeps its lists, so a body that switches
    // its colliders off and on (a wreck, a pool's re-placing) then never grows them in a steady frame.
    r->parts.reserve(8);
    r->riders.reserve(8);
    return r;
}

// Queues the collider with a bare record; flushPending gives it a shape and a place in Bullet's
// world. The id is new even for a recycled record, and bodies draw from the same counter.
ColliderRec* World::newColliderRec(Collider& c) {
    ColliderRec* r = nullptr;
    if (spareColliders_.empty()) {
        r = new ColliderRec();
        // Every record made may come back to the spare list in one step (a wreck's colliders all
        // going at once): the list keeps room for them all, grown here, where a record is made anyway.
        if (++madeColliders_ > spareColliders_.capacity()) spareColliders_.reserve(2 * madeColliders_);
    } else {
        r = spareColliders_.back();
        spareColliders_.pop_back();
    }
    r->world = this;
    r->collider = &c;
    r->xf = &c.object().transform();
    r->id = nextId_++;
    colliders_.push_back(r);
    c.rec_ = r;
    pendingWork_ = true;
    return r;
}

BodyRec* World::newBodyRec(Rigidbody& b) {
    BodyRec* r = nullptr;
    if (spareBodies_.empty()) {
        r = makeBodyRec();
        if (++madeBodies_ > spareBodies_.capacity()) spareBodies_.reserve(2 * madeBodies_);
    } else {
        r = spareBodies_.back();
        spareBodies_.pop_back();
    }
    r->world = this;
    r->rb = &b;
    r->xf = &b.object().transform();
    r->id = nextId_++;
    bodies_.push_back(r);
    b.rec_ = r;
    pendingWork_ = true;
    return r;
}

void World::addCollider(Collider& c) {
    if (!c.rec_) newColliderRec(c);
}

void World::addBody(Rigidbody& b) {
    if (!b.rec_) newBodyRec(b);
}

void World::removeCollider(ColliderRec* r) {
    Defer d(*this);
    detachCollider(r, true);
}

// Sends no exit events and clears the pointers to the component, because the dead record stays
// listed until collectGarbage. Detaching comes first, as it needs the collider to clear its back
// link.
void World::forgetCollider(ColliderRec* r) {
    detachCollider(r, false);
    r->collider = nullptr;
    r->xf = nullptr;
}

// Unlinks the component first, so resolveBody passes this body over and the colliders it held go
// to a body further up, or stand alone, at the next flush.
void World::removeBody(BodyRec* b) {
    Defer d(*this);
    if (b->state == RecState::Dead) return;
    if (b->rb && b->rb->rec_ == b) {
        b->rb->rec_ = nullptr;
        b->rb->velocity_ = b->rb->angularVelocity_ = Vec3{};  // it comes back at rest
    }
    // The lists hold live records only, and each repend takes the front one off through
    // detachCollider, which is what ends these loops.
    while (!b->parts.empty())
        repend(b->parts.front(), true);
    while (!b->riders.empty())
        repend(b->riders.front(), true);
    if (b->body && b->body->isInWorld()) world_->removeRigidBody(b->body);
    b->state = RecState::Dead;
    garbage_ = true;
}

// Like removeBody but without exit events, and the record drops its pointers to the component
// while it waits for collectGarbage.
void World::forgetBody(BodyRec* b) {
    if (b->rb && b->rb->rec_ == b) b->rb->rec_ = nullptr;
    b->rb = nullptr;
    b->xf = nullptr;
    while (!b->parts.empty())
        repend(b->parts.front(), false);
    while (!b->riders.empty())
        repend(b->riders.front(), false);
    if (b->body && b->body->isInWorld()) world_->removeRigidBody(b->body);
    b->state = RecState::Dead;
    garbage_ = true;
}

// Marks the record dead and unhooks it from Bullet; its memory is dealt with in collectGarbage. A
// pending record has no shape or body yet, so just the back link is cleared, and that only if it
// still points here, as the collider may hold a newer record.
void World::detachCollider(ColliderRec* r, bool events) {
    if (r->state == RecState::Dead) return;
    if (r->collider && r->collider->rec_ == r) r->collider->rec_ = nullptr;
    if (r->state == RecState::Live) {
        dropContacts(r, events);
        if (r->part) {
            eraseOne(r->body->parts, r);
            r->body->shapeDirty = true;
            pendingWork_ = true;
            retiredShapes_.push_back(r->shape);  // the body's shape holds it until rebuilt
            // Keeps collectGarbage from deleting the shape a second time after flushPending has.
            r->shape = nullptr;
        } else {
            removeObject(r);
            if (r->body) eraseOne(r->body->riders, r);
        }
    }
    r->state = RecState::Dead;
    garbage_ = true;
}

// Replaces the record instead of editing it, so the next flush works out body, kind and box from
// scratch. A collider that is no longer active gets no new record.
void World::repend(ColliderRec* r, bool events) {
    Collider* c = r->collider;
    detachCollider(r, events);
    if (c && c->isActiveAndEnabled()) newColliderRec(*c);
}

// Finds the nearest body at or above the collider and notes the parents stepped to on the way. A
// body two levels up leaves a chain of 2; a root collider with no body leaves a chain of 1 holding
// null. Past kMax the length turns to -1 and the walk goes on unrecorded.
BodyRec* World::resolveBody(const Collider& c, Ancestry& out) const {
    out.length = 0;
    for (const Object* o = &c.object(); o;) {
        if (Rigidbody* rb = o->getComponent<Rigidbody>(); rb && rb->rec_ && rb->rec_->state != RecState::Dead)
            return rb->rec_;
        o = parentOf(o);
        if (out.length >= 0) {
            if (out.length < Ancestry::kMax)
                out.chain[out.length++] = o;
            else
                out.length = -1;
        }
    }
    return nullptr;
}

// Compares parents by pointer, which avoids the component lookups of resolveBody. It detects
// reparenting only: added bodies are handled by reattachSubtree and removed ones by removeBody.
// Without a stored chain it has to resolve again.
bool World::ancestryHolds(const ColliderRec& r) const {
    if (r.ancestry.length < 0) {
        Ancestry fresh;
        return resolveBody(*r.collider, fresh) == r.body;
    }
    const Object* o = &r.collider->object();
    for (int i = 0; i < r.ancestry.length; ++i) {
        o = parentOf(o);
        if (o != r.ancestry.chain[i]) return false;
    }
    return true;  // a static collider's chain ends with the null above its root
}

// A part's box lies in the body's frame, since it moves with the body's shape; other colliders get
// a world box and, under a body, a relative one too. Half extents take the absolute scale: size 1
// at scale 2 or -2 gives 1.
void World::computeBox(ColliderRec* r) const {
    Box inBody;
    if (r->body) {
        Rel rel = relativeTo(r->collider->object(), r->body->rb->object());
        inBody = {rel.pos + rel.rot * zv::scale(rel.scale, r->desc.center), rel.rot,
                  absVec(zv::scale(rel.scale, r->desc.size)) * 0.5f};
    }
    if (r->part) {
        r->box = inBody;
    } else {
        r->box = r->hitBox = worldBox(*r->collider);
        r->riderBox = inBody;
    }
}

// Turns a pending record into a live one. The trigger flag, shape fields and version are copied so
// pollFields and syncPoses can spot later changes. Body and kind must be known before computeBox,
// which picks its frame by them. Solid colliders under a body join its shape as parts; triggers
// there become riders with objects of their own.
void World::materializeCollider(ColliderRec* r) {
    Collider& c = *r->collider;
    r->trigger = c.isTrigger;
    r->desc = c.shape();
    r->body = resolveBody(c, r->ancestry);
    r->part = r->body && !r->trigger;
    r->seenVersion = c.transform().version();
    computeBox(r);
    r->shape = makeBox(r->box.half);
    r->state = RecState::Live;
    if (r->part) {
        r->body->parts.push_back(r);
        r->body->shapeDirty = true;
    } else {
        addObject(r);
        if (r->body) r->body->riders.push_back(r);
    }
}

void World::addObject(ColliderRec* r) {
    auto* o = r->object ? r->object : new btCollisionObject();
    r->object = o;
    o->setCollisionShape(r->shape);
    o->setUserPointer(r);
    o->setUserIndex(kTagCollider);
    // Triggers under a body follow it as kinematic objects; the rest never move unless their transform does.
    int flags = r->body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (r->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    btTransform x = toBtTransform(r->box.center, r->box.rotation);
    o->setWorldTransform(x);
    o->setInterpolationWorldTransform(x);
    o->forceActivationState(r->body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    world_->addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void World::removeObject(ColliderRec* r) {
    if (r->object && r->object->getBroadphaseHandle()) world_->removeCollisionObject(r->object);
}

void World::refreshBox(btCollisionObject* o) {
    const btCollisionShape* shape = o->getCollisionShape();
    const btTransform& x = o->getWorldTransform();
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE || !unturnedBasis(x.getBasis())) {
        world_->updateSingleAabb(o);
        return;
    }
    // Bullet's box for a box with the identity basis, the same sums in the same order, without the
    // general rotation and the virtual calls.
    const auto* box = static_cast<const btBoxShape*>(shape);
    const btScalar m = box->getMargin();
    // Bullet stores the half extents less the margin, so adding it back gives the full size. A
    // half extent of 0.5 at x = 2 with a threshold of 0.02 spans 1.48 to 2.52.
    const btVector3 extent = box->getHalfExtentsWithoutMargin() + btVector3(m, m, m);
    const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    const btVector3 lo = (x.getOrigin() - extent) - pad, hi = (x.getOrigin() + extent) + pad;
    // The length is squared, so the limit is a diagonal of 1,000,000; the negated comparison sends
    // a NaN to Bullet as well.
    if (!o->isStaticObject() && !((hi - lo).length2() < btScalar(1e12))) {
        world_->updateSingleAabb(o);  // a box out of range: Bullet's own handling
        return;
    }
    broadphase_->setAabb(o->getBroadphaseHandle(), lo, hi, dispatcher_);
}

void World::placeObject(ColliderRec* r) {
    // Not a rigid body: Bullet reads no interpolated pose of it.
    r->object->setWorldTransform(toBtTransform(r->box.center, r->box.rotation));
    refreshBox(r->object);
}

void World::reshapeObject(ColliderRec* r) {
    removeObject(r);  // also drops Bullet's cached pairs, which know the old shape
    delete r->shape;
    r->shape = makeBox(r->box.half);
    addObject(r);
}

void World::refreshBodyFlags(BodyRec* b) {
    Rigidbody& rb = *b->rb;
    btRigidBody* body = b->body;
    b->kinematic = rb.isKinematic;
    // Stored unclamped: with the clamped mass, a field below kMinMass would look changed at each
    // poll.
    b->mass = rb.mass;
    b->constraints = rb.constraints;
    // Taken before setMassProps, which marks a body of zero mass static; writing these flags back
    // afterwards leaves a kinematic body kinematic and not static.
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b->kinematic) {
        body->setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        btScalar m = std::max(rb.mass, kMinMass);
        btVector3 inertia(m / 6, m / 6, m / 6);  // a unit cube's, for a body with no solid collider
        if (!b->parts.empty()) b->shape->calculateLocalInertia(m, inertia);
        body->setMassProps(m, inertia);
    }
    body->setCollisionFlags(flags);
    body->setLinearFactor(toBt<btVector3>(freeLinearAxes(b->constraints)));
    body->setAngularFactor(toBt<btVector3>(freeAngularAxes(b->constraints)));
    body->updateInertiaTensor();
}

// Bullet's origin is the centre of mass, not the object's: an unturned object at (5, 0, 0) with
// com (0, 1, 0) puts the Bullet body at (5, 1, 0). placeParts goes last because it reads that new
// pose.
void World::teleportBody(BodyRec* b) {
    const Transform& t = b->rb->transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
    // World and interpolation poses alike: a kinematic body jumps there rather than sweeping at speed.
    btTransform x = toBtTransform(p + turn(q, b->com), q);
    b->body->setWorldTransform(x);
    b->body->setInterpolationWorldTransform(x);
    b->body->updateInertiaTensor();
    if (b->body->isInWorld()) refreshBox(b->body);
    b->seenVersion = t.version();
    placeParts(b, q);
}

void World::placeParts(BodyRec* b, Quat q) {
    const Vec3 p = fromBt(b->body->getWorldTransform().getOrigin());
    for (ColliderRec* r : b->parts)
        r->hitBox = {p + turn(q, r->partOffset), turn(q, r->partRotation), r->box.half};
}

// Flags go in before addRigidBody, which picks the collision group from them, and the pose before
// it so that the first broadphase box is right. This is why a change of isKinematic comes here and
// not just to refreshBodyFlags.
void World::readdBody(BodyRec* b) {
    if (b->body->isInWorld())
        world_->removeRigidBody(b->body);  // Bullet forgets its pairs and their filtering
    refreshBodyFlags(b);
    teleportBody(b);
    world_->addRigidBody(b->body);
    b->body->forceActivationState(DISABLE_DEACTIVATION);
}

void World::rebuildBodyShape(BodyRec* b) {
    b->shapeDirty = false;
    const size_t n = b->parts.size();
    if (n == 1) {
        // Taken directly rather than as a quotient, so the offset below is exactly zero and an
        // unrotated box can do without a compound.
        b->com = b->parts[0]->box.center;
    } else if (n > 1) {
        Vec3 sum;
        float volume = 0;
        for (ColliderRec* p : b->parts) {
            // An eighth of the volume, which cancels in the quotient: weights 1 and 3 at x = 0 and
            // 4 put the centre at 12 / 4 = 3.
            float v = p->box.half.x * p->box.half.y * p->box.half.z;
            sum += p->box.center * v;
            volume += v;
        }
        if (volume > 0) {
            b->com = sum / volume;
        } else {
            // Flat parts have no volume to weigh by, so the plain mean of their centres serves.
            sum = Vec3{};
            for (ColliderRec* p : b->parts)
                sum += p->box.center;
            b->com = sum / static_cast<float>(n);
        }
    } else {
        b->com = Vec3{};
    }
    for (size_t i = 0; i < n; ++i) {
        ColliderRec* p = b->parts[i];
        p->partOffset = p->box.center - b->com;
        p->partRotation = p->box.rotation;
    }

    if (b->body && b->body->isInWorld()) world_->removeRigidBody(b->body);
    btCompoundShape* old = b->compound;
    b->compound = nullptr;
    if (n == 1 && b->parts[0]->partOffset == Vec3{} && b->parts[0]->partRotation == Quat::identity()) {
        b->shape = b->parts[0]->shape;  // the common one-box body needs no compound
    } else {
        b->compound = new btCompoundShape(n > 8);
        for (ColliderRec* p : b->parts)
            b->compound->addChildShape(toBtTransform(p->partOffset, p->partRotation), p->shape);
        b->shape = b->compound;
    }
    if (!b->body) {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->shape, btVector3(1, 1, 1));
        info.m_linearDamping = info.m_angularDamping = 0;  // drag is ours, in the conventional form
        b->body = new btRigidBody(info);
        b->body->setUserPointer(b);
        b->body->setUserIndex(kTagBody);
        b->body->setFlags(BT_DISABLE_WORLD_GRAVITY);  // gravity is ours too; no gyroscopic term either
        b->body->setGravity(btVector3(0, 0, 0));
        Rigidbody& rb = *b->rb;
        if (!rb.isKinematic) {
            // Velocity held by the component until the Bullet body exists moves over with the
            // locked axes zeroed; for a kinematic body it is dropped.
            b->body->setLinearVelocity(
                toBt<btVector3>(zv::scale(rb.velocity_, freeLinearAxes(rb.constraints))));
            b->body->setAngularVelocity(
                toBt<btVector3>(zv::scale(rb.angularVelocity_, freeAngularAxes(rb.constraints))));
        }
        rb.velocity_ = rb.angularVelocity_ = Vec3{};
        b->lastStepPosition = rb.transform().position();
    } else {
        b->body->setCollisionShape(b->shape);
    }
    // Waits until the body has its new shape. Deleting a compound leaves its child boxes, which
    // belong to the collider records.
    delete old;
    readdBody(b);
}

// Hands a newly live body the colliders that were attached elsewhere or to nothing. The walk up to
// `top` is a cheap filter; resolveBody then decides, as a nearer body in between keeps its
// collider. repend appends to colliders_, hence the index loop, and the new pending records are
// skipped.
void World::reattachSubtree(BodyRec* b) {
    const Object* top = &b->rb->object();
    for (size_t i = 0; i < colliders_.size(); ++i) {
        ColliderRec* r = colliders_[i];
        if (r->state != RecState::Live || r->body == b || !r->collider) continue;
        bool below = false;
        for (const Object* o = &r->collider->object(); o && !below; o = parentOf(o))
            below = o == top;
        if (!below) continue;
        Ancestry scratch;
        if (resolveBody(*r->collider, scratch) == b) repend(r, true);
    }
}

void World::flushPending() {
    if (!pendingWork_) return;
    // Cleared before the work, so that anything queued meanwhile sets it again and isn't lost.
    pendingWork_ = false;
    // Bodies first, so the colliders below them find them.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyRec* b = bodies_[i];
        if (b->state != RecState::Pending) continue;
        b->state = RecState::Live;
        b->shapeDirty = true;
        reattachSubtree(b);
    }
    for (size_t i = 0; i < colliders_.size(); ++i)
        if (colliders_[i]->state == RecState::Pending && colliders_[i]->collider)
            materializeCollider(colliders_[i]);
    // After the colliders, so a body gaining four parts is rebuilt once.
    for (size_t i = 0; i < bodies_.size(); ++i)
        if (bodies_[i]->state == RecState::Live && bodies_[i]->shapeDirty) rebuildBodyShape(bodies_[i]);
    for (btBoxShape* s : retiredShapes_)
        delete s;
    retiredShapes_.clear();
}

// Finds changes to plain fields by comparing them with the copies in the records. A new shape is
// just marked here; syncPoses applies it, so it has to run after this.
void World::pollFields() {
    for (size_t i = 0; i < colliders_.size(); ++i) {
        ColliderRec* r = colliders_[i];
        if (r->state != RecState::Live || !r->collider) continue;
        if (r->collider->isTrigger != r->trigger) {
            repend(r, true);  // its contacts change kind: exits now, enters as the new kind
            continue;
        }
        ColliderShape s = r->collider->shape();
        if (!(s == r->desc)) {
            r->desc = s;
            r->geometryDirty = true;
        }
    }
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyRec* b = bodies_[i];
        if (b->state != RecState::Live || !b->body) continue;
        const Rigidbody& rb = *b->rb;
        if (rb.isKinematic != b->kinematic)
            readdBody(b);
        else if (rb.mass != b->mass || rb.constraints != b->constraints)
            refreshBodyFlags(b);
    }
}

// Brings Bullet up to date with moved transforms. Bodies jump to theirs; a collider is recomputed
// when its version or shape changed. Changed parts are left for flushPending to rebuild, while
// colliders with their own object are updated here.
void World::syncPoses() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyRec* b = bodies_[i];
        if (b->state == RecState::Live && b->body && b->xf->version() != b->seenVersion) teleportBody(b);
    }
    for (size_t i = 0; i < colliders_.size(); ++i) {
        ColliderRec* r = colliders_[i];
        if (r->state != RecState::Live || !r->collider) continue;
        uint32_t v = r->xf->version();
        if (v == r->seenVersion && !r->geometryDirty) continue;
        r->seenVersion = v;
        if (!ancestryHolds(*r)) {
            repend(r, true);
            continue;
        }
        Box old = r->box;
        computeBox(r);
        bool changed = r->geometryDirty || !(r->box == old);
        r->geometryDirty = false;
        // A part's box comes out identical when just its body moved, so the body's shape is not
        // rebuilt for that.
        if (!changed) continue;
        bool resized = !(r->box.half == old.half);
        if (r->part) {
            if (resized) {
                retiredShapes_.push_back(r->shape);
                r->shape = makeBox(r->box.half);
            }
            r->body->shapeDirty = true;
            pendingWork_ = true;
        } else if (resized) {
            reshapeObject(r);
        } else {
            placeObject(r);
        }
    }
    seenChanges_ = Transform::changeCount();
}

void World::collectGarbage() {
    if (!garbage_) return;
    garbage_ = false;
    std::erase_if(contacts_, [](const Contact& c) { return c.removed; });
    std::erase_if(colliders_, [this](ColliderRec* r) {
        if (r->state != RecState::Dead) return false;
        delete r->object;
        delete r->shape;
        *r = ColliderRec{};
        spareColliders_.push_back(r);
        return true;
    });
    std::erase_if(bodies_, [this](BodyRec* b) {
        if (b->state != RecState::Dead) return false;
        // b->shape is not deleted: it is either this compound or a box owned by a collider record.
        delete b->body;
        delete b->compound;
        // The lists keep their room for the record's next body.
        std::vector<ColliderRec*> parts = std::move(b->parts), riders = std::move(b->riders);
        parts.clear();
        riders.clear();
        *b = BodyRec{};
        b->parts = std::move(parts);
        b->riders = std::move(riders);
        spareBodies_.push_back(b);
        return true;
    });
}

}  // namespace zv::physics_detail
