// Ray casts: Bullet's broadphase trees give the candidate boxes, an exact slab test measures them.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

constexpr float kMiss = std::numeric_limits<float>::infinity();

// A ray against broadphase boxes: the slab test without branches, since whether a ray meets a box is as good
// as a coin toss for the branch predictor.
struct Slab {
#if defined(__SSE2__)
    __m128 o, inv;
    Slab(Vec3 origin, Vec3 dir) {
        const float d[3] = {dir.x, dir.y, dir.z};
        float v[4] = {0, 0, 0, 0};
        for (int i = 0; i < 3; ++i)
            v[i] = d[i] == 0 ? BT_LARGE_FLOAT : 1 / d[i];  // large, not infinite: 0 * inv stays 0
        inv = _mm_loadu_ps(v);
        o = _mm_setr_ps(origin.x, origin.y, origin.z, 0);
    }
    // Where the ray enters the box (0 when it starts inside), or infinity when it misses it before `limit`.
    float enter(const btVector3& lo, const btVector3& hi, float limit) const {
        const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        const __m128 a = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&lo[0]), o), inv);
        const __m128 b = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(&hi[0]), o), inv);
        // The unused fourth lane reads 0 for the entry and `limit` for the exit.
        __m128 near = _mm_and_ps(_mm_min_ps(a, b), xyz);
        __m128 far = _mm_or_ps(_mm_and_ps(_mm_max_ps(a, b), xyz), _mm_andnot_ps(xyz, _mm_set1_ps(limit)));
        near = _mm_max_ps(near, _mm_shuffle_ps(near, near, _MM_SHUFFLE(1, 0, 3, 2)));
        far = _mm_min_ps(far, _mm_shuffle_ps(far, far, _MM_SHUFFLE(1, 0, 3, 2)));
        near = _mm_max_ss(near, _mm_shuffle_ps(near, near, _MM_SHUFFLE(2, 3, 0, 1)));
        far = _mm_min_ss(far, _mm_shuffle_ps(far, far, _MM_SHUFFLE(2, 3, 0, 1)));
        const float n = _mm_cvtss_f32(near), f = _mm_cvtss_f32(far);
        return n <= f ? n : kMiss;
    }
#else
    float o[3], inv[3];
    Slab(Vec3 origin, Vec3 dir) : o{origin.x, origin.y, origin.z} {
        const float d[3] = {dir.x, dir.y, dir.z};
        for (int i = 0; i < 3; ++i)
            inv[i] = d[i] == 0 ? BT_LARGE_FLOAT : 1 / d[i];  // large, not infinite: 0 * inv stays 0
    }
    // Where the ray enters the box (0 when it starts inside), or infinity when it misses it before `limit`.
    float enter(const btVector3& lo, const btVector3& hi, float limit) const {
        float near = 0, far = limit;
        for (int i = 0; i < 3; ++i) {
            const float a = (lo[i] - o[i]) * inv[i], b = (hi[i] - o[i]) * inv[i];
            near = std::max(near, std::min(a, b));
            far = std::min(far, std::max(a, b));
        }
        return near <= far ? near : kMiss;
    }
#endif
    float enter(const btDbvtVolume& v, float limit) const {
        return enter(v.Mins(), v.Maxs(), limit);
    }
};

// q * v, inlined: ray casts rotate a vector per box they test.
inline Vec3 rotate(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

}  // namespace

bool World::rayBox(const Box& box, Vec3 origin, Vec3 dir, float maxDistance, float& t, Vec3& normal) {
    const bool turned = !(box.rotation == Quat::identity());  // most boxes on a road are not
    Vec3 p = origin - box.center;
    Vec3 v = dir;
    if (turned) {
        Quat toLocal = box.rotation.inverse();
        p = rotate(toLocal, p);
        v = rotate(toLocal, v);
    }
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
    normal = turned ? rotate(box.rotation, n) : n;
    return true;
}

bool World::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& out, uint32_t mask) {
    Defer d(*this);
    prepareQuery();
    float len = direction.length();
    if (!(len > 0) || !(maxDistance >= 0)) return false;
    const Vec3 dir = direction / len;
    const float reach = std::min(maxDistance, kLongestRay);
    const Slab slab(origin, dir);
    Best best;
    auto consider = [&](ColliderRec* r) {
        float t;
        Vec3 n;
        if (!r->collider || !rayBox(r->hitBox, origin, dir, reach, t, n)) return;
        if (t > best.t || (t == best.t && r->id > best.id)) return;  // ties: the oldest collider
        // The layer last: it is a walk through the collider to its object, and few boxes get this far.
        if (mask & (1u << (r->collider->object().layer() & 31))) best = {t, r->id, n, r};
    };
    auto limit = [&] {
        return std::min(reach, best.t) * 1.000001f + 1e-5f;  // a box level with the best may win a tie
    };
    // Walk Bullet's two broadphase trees, nearer child first; a box that starts beyond the best hit so far is
    // skipped with everything in it. (Bullet's own tree ray test visits every box the whole ray crosses.)
    auto* bp = static_cast<btDbvtBroadphase*>(broadphase_);
    for (btDbvt& tree : bp->m_sets) {
        if (!tree.m_root) continue;
        const btDbvtNode* node = tree.m_root;
        if (slab.enter(node->volume, limit()) == kMiss) continue;
        size_t depth = 0;
        for (;;) {
            if (node->isinternal()) {
                if (depth + 1 > rayStack_.size()) rayStack_.resize(rayStack_.size() * 2);
                const btDbvtNode* a = node->childs[0];
                const btDbvtNode* b = node->childs[1];
                const float lim = limit();
                const float ta = slab.enter(a->volume, lim), tb = slab.enter(b->volume, lim);
                // Into the nearer child at once; the farther one waits on the stack. Which is nearer is a
                // coin toss for the branch predictor, so the choice is made without branches.
                const bool aFirst = ta <= tb;
                const RayEntry near = aFirst ? RayEntry{a, ta} : RayEntry{b, tb};
                rayStack_[depth] = aFirst ? RayEntry{b, tb} : RayEntry{a, ta};
                depth += rayStack_[depth].enter != kMiss;
                if (near.enter != kMiss) {
                    node = near.node;
                    continue;
                }
            } else if (auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
                       slab.enter(proxy->m_aabbMin, proxy->m_aabbMax, limit()) != kMiss) {
                // The leaf's own box first, not its grown one: most leaves a ray reaches stop here, before
                // their objects are read.
                auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (o->getUserIndex() == kTagBody) {
                    for (ColliderRec* part : static_cast<BodyRec*>(o->getUserPointer())->parts)
                        consider(part);
                } else {
                    consider(static_cast<ColliderRec*>(o->getUserPointer()));
                }
            }
            // Back to the latest box left waiting that still starts before the best hit so far.
            const float lim = limit();
            while (depth > 0 && rayStack_[depth - 1].enter > lim)
                --depth;
            if (depth == 0) break;
            node = rayStack_[--depth].node;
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
