// Ray casts: Bullet's broadphase trees give the candidate boxes, an exact slab test measures them.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/world.h"

namespace zv {

namespace physics_detail {

namespace {

constexpr float kLongestRay = 1e5f;  // m; an endless ray is this long
constexpr float kParallel = 1e-12f;  // a direction component this small is parallel to the face

struct Best {
    float t = std::numeric_limits<float>::infinity();
    uint32_t id = 0;
    Vec3 normal;
    ColliderRec* rec = nullptr;
};

// q * v, inlined: ray casts rotate a vector per box they test.
inline Vec3 rotate(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

}  // namespace

bool World::rayBox(const Box& box, Vec3 origin, Vec3 dir, float maxDistance, float& t, Vec3& normal) {
    Quat toLocal = box.rotation.inverse();
    Vec3 p = rotate(toLocal, origin - box.center);
    Vec3 v = rotate(toLocal, dir);
    const float pa[3] = {p.x, p.y, p.z}, va[3] = {v.x, v.y, v.z},
                ha[3] = {box.half.x, box.half.y, box.half.z};
    float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
    int axis = -1;
    float side = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(va[i]) < kParallel) {
            if (std::fabs(pa[i]) > ha[i]) return false;
            continue;
        }
        float inv = 1.0f / va[i];
        float t1 = (-ha[i] - pa[i]) * inv, t2 = (ha[i] - pa[i]) * inv;
        float s = -1;  // entering through the face on the negative side
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            side = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0 || tmin < 0 || tmin > maxDistance) return false;  // tmin < 0: starts inside, or behind
    Vec3 n;
    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = side;
    t = tmin;
    normal = rotate(box.rotation, n);
    return true;
}

bool World::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& out, uint32_t mask) {
    Defer d(*this);
    prepareQuery();
    float len = direction.length();
    if (!(len > 0) || !(maxDistance >= 0)) return false;
    const Vec3 dir = direction / len;
    const float reach = std::min(maxDistance, kLongestRay);
    btVector3 from = toBt<btVector3>(origin);
    btVector3 inv;
    unsigned signs[3];
    for (int i = 0; i < 3; ++i) {
        float c = i == 0 ? dir.x : i == 1 ? dir.y : dir.z;
        inv[i] = c == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / c;
        signs[i] = inv[i] < 0;
    }
    Best best;
    auto consider = [&](ColliderRec* r) {
        if (!r->collider || !(mask & (1u << (r->collider->object().layer() & 31)))) return;
        float t;
        Vec3 n;
        if (!rayBox(r->hitBox, origin, dir, reach, t, n)) return;
        if (t < best.t || (t == best.t && r->id < best.id))
            best = {t, r->id, n, r};  // ties: the oldest collider
    };
    // Walk Bullet's two trees nearest box first, skipping every box that starts beyond the best hit so far.
    auto* bp = static_cast<btDbvtBroadphase*>(broadphase_);
    btVector3 bounds[2];
    for (btDbvt& tree : bp->m_sets) {
        if (!tree.m_root) continue;
        rayStack_.clear();
        rayStack_.push_back(tree.m_root);
        while (!rayStack_.empty()) {
            const btDbvtNode* node = rayStack_.back();
            rayStack_.pop_back();
            bounds[0] = node->volume.Mins();
            bounds[1] = node->volume.Maxs();
            float enter;
            float limit =
                std::min(reach, best.t) * 1.000001f + 1e-5f;  // a box level with the best may win a tie
            if (!btRayAabb2(from, inv, signs, bounds, enter, 0, limit)) continue;
            if (node->isinternal()) {
                const btDbvtNode* a = node->childs[0];
                const btDbvtNode* b = node->childs[1];
                // The child whose centre lies further along the ray goes first onto the stack, to be visited
                // last.
                btVector3 ca = a->volume.Center(), cb = b->volume.Center();
                float da = ca.x() * dir.x + ca.y() * dir.y + ca.z() * dir.z;
                float db = cb.x() * dir.x + cb.y() * dir.y + cb.z() * dir.z;
                if (da < db) std::swap(a, b);
                rayStack_.push_back(a);
                rayStack_.push_back(b);
                continue;
            }
            auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex() == kTagBody) {
                for (ColliderRec* part : static_cast<BodyRec*>(o->getUserPointer())->parts)
                    consider(part);
            } else {
                consider(static_cast<ColliderRec*>(o->getUserPointer()));
            }
        }
    }
    if (!best.rec) return false;
    ColliderRec& r = *best.rec;
    out.collider = r.collider;
    out.rigidbody = r.body ? r.body->rb : nullptr;
    out.object = out.rigidbody ? &out.rigidbody->object() : &r.collider->object();
    out.point = origin + dir * best.t;
    out.normal = best.normal;
    out.distance = best.t;
    return true;
}

}  // namespace physics_detail

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& out, uint32_t layerMask) {
    physics_detail::World* w = physics_detail::World::current();
    return w && w->raycast(origin, direction, maxDistance, out, layerMask);
}

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask) {
    RaycastHit hit;
    return raycast(origin, direction, maxDistance, hit, layerMask);
}

}  // namespace zv
