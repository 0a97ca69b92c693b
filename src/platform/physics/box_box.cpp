// Box against box: Bullet's algorithm, with a short way for two unturned boxes (a car on the road, two cars
// side by side), the common pair on a highway. It finds the contacts Bullet's routine finds for such a pair,
// to the bit, without the nine edge axes and the rotations that cannot matter there; and when neither box can
// turn, it hands the solver the patch's middle instead of its corners.
#include <BulletCollision/CollisionDispatch/btBoxBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/physics/world.h"

namespace zv::physics_detail {

namespace {

// One contact as Bullet's box-box routine reports it: normal and point on box 2, depth negative inside.
struct BoxContact {
    btVector3 normal;
    btVector3 point;
    btScalar depth;
};

// The points where the rectangle (+-h[0], +-h[1]) and the quadrilateral p overlap, as x, y pairs.
int intersectRectQuad(const btScalar h[2], btScalar p[8], btScalar ret[16]) {
    int nq = 4, nr = 0;
    btScalar buffer[16];
    btScalar* q = p;
    btScalar* r = ret;
    for (int dir = 0; dir <= 1; dir++) {
        for (int sign = -1; sign <= 1; sign += 2) {
            // Chops q along the line xy[dir] = sign * h[dir].
            btScalar* pq = q;
            btScalar* pr = r;
            nr = 0;
            for (int i = nq; i > 0; i--) {
                if (sign * pq[dir] < h[dir]) {
                    pr[0] = pq[0];
                    pr[1] = pq[1];
                    pr += 2;
                    nr++;
                    if (nr & 8) {
                        q = r;
                        goto done;
                    }
                }
                btScalar* nextq = (i > 1) ? pq + 2 : q;
                if ((sign * pq[dir] < h[dir]) ^ (sign * nextq[dir] < h[dir])) {
                    pr[1 - dir] = pq[1 - dir] + (nextq[1 - dir] - pq[1 - dir]) / (nextq[dir] - pq[dir]) *
                                                    (sign * h[dir] - pq[dir]);
                    pr[dir] = sign * h[dir];
                    pr += 2;
                    nr++;
                    if (nr & 8) {
                        q = r;
                        goto done;
                    }
                }
                pq += 2;
            }
            q = r;
            r = (q == ret) ? buffer : ret;
            nq = nr;
        }
    }
done:
    if (q != ret) std::memcpy(ret, q, static_cast<size_t>(nr) * 2 * sizeof(btScalar));
    return nr;
}

// Fills up to four contacts of box 1 against box 2 as Bullet's box-box routine reports them (normal and point
// on box 2, depth negative inside), for two boxes with unturned bases. Returns how many, or -1 when the pair
// needs Bullet's general routine (turned boxes, or more than four points to choose from).
//
// `onePoint`: neither box can turn, so the corners of the touching patch would all push the same way, as one
// point at its middle does; the solver then has one row to solve instead of four, and its friction the same
// bound (the sum of the corners' bounds). The patch is the same one Bullet finds.
//
// With both bases the identity, Bullet's face-against-face case reduces to the sums below: every product with
// a 0 or a 1 of the bases is exact, and the order of the remaining sums is Bullet's. The edge axes never win:
// each reads at most the depth of the face axis it is parallel to, and Bullet scales it by 1.05 against it.
int unturnedBoxContacts(const btTransform& x1, const btVector3& half1, const btTransform& x2,
                        const btVector3& half2, bool onePoint, BoxContact out[4]) {
    if (!unturnedBasis(x1.getBasis()) || !unturnedBasis(x2.getBasis())) return -1;
    const btVector3& p1 = x1.getOrigin();
    const btVector3 p = x2.getOrigin() - p1;
    const btVector3 A = (btScalar(2) * half1) * btScalar(0.5), B = (btScalar(2) * half2) * btScalar(0.5);
    // The face axis of least depth, the first of equals; box 2's axes read the same as box 1's.
    btScalar s = -FLT_MAX;
    int k = -1;
    for (int i = 0; i < 3; ++i) {
        const btScalar s2 = btFabs(p[i]) - (A[i] + B[i]);
        if (s2 > 0) return 0;  // apart
        if (s2 > s) {
            s = s2;
            k = i;
        }
    }
    if (k < 0) return -1;
    const bool below = p[k] < 0;  // box 2 lies on the negative side of box 1's face
    const int a1 = k == 0 ? 1 : 0, a2 = k == 2 ? 1 : 2;

    // Box 2's face towards box 1, relative to box 1's centre, clipped to box 1's face.
    btVector3 center = p;
    center[k] = below ? p[k] + B[k] : p[k] - B[k];
    const btScalar c1 = center[a1], c2 = center[a2];
    const btScalar dep = A[k] - (below ? -center[k] : center[k]);  // the faces are parallel: one depth
    // On box 2, towards box 1; Bullet's negated axis carries negative zeros, kept for bit-equal contacts.
    btVector3 normal = below ? btVector3(0, 0, 0) : btVector3(-0.0f, -0.0f, -0.0f);
    normal[k] = below ? 1 : -1;
    const btScalar lo1 = std::max(c1 - B[a1], -A[a1]), hi1 = std::min(c1 + B[a1], A[a1]);
    const btScalar lo2 = std::max(c2 - B[a2], -A[a2]), hi2 = std::min(c2 + B[a2], A[a2]);
    if (onePoint && lo1 < hi1 && lo2 < hi2) {  // a patch with an area, which Bullet's clipping always finds
        if (!(dep >= 0)) return 0;
        btVector3 at;
        at[a1] = (lo1 + hi1) * btScalar(0.5) + p1[a1];
        at[a2] = (lo2 + hi2) * btScalar(0.5) + p1[a2];
        at[k] = center[k] + p1[k];
        out[0] = {normal, at, -dep};
        return 1;
    }
    btScalar quad[8] = {c1 - B[a1], c2 - B[a2], c1 - B[a1], c2 + B[a2],
                        c1 + B[a1], c2 + B[a2], c1 + B[a1], c2 - B[a2]};
    const btScalar rect[2] = {A[a1], A[a2]};
    btScalar ret[16];
    const int n = intersectRectQuad(rect, quad, ret);
    if (n < 1) return 0;
    if (!(dep >= 0)) return 0;
    if (n > 4) return -1;  // Bullet keeps the four that span the most area
    for (int j = 0; j < n; j++) {
        btVector3 at;
        at[a1] = (c1 + (ret[j * 2] - c1)) + p1[a1];
        at[a2] = (c2 + (ret[j * 2 + 1] - c2)) + p1[a2];
        at[k] = center[k] + p1[k];
        out[j] = {normal, at, -dep};
    }
    return n;
}

#ifndef NDEBUG
// Debug builds hold the short way to Bullet's routine on every pair it takes.
struct Recorder : btDiscreteCollisionDetectorInterface::Result {
    BoxContact got[8];
    int n = 0;
    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3& normal, const btVector3& point, btScalar depth) override {
        if (n < 8) got[n] = {normal, point, depth};
        ++n;
    }
};

bool near(const btVector3& a, const btVector3& b) {
    return (a - b).length() <= 1e-5f * (1 + a.length());
}

// One point stands for Bullet's patch when it lies within the patch's corners, as deep, pushing the same way.
bool standsFor(const Recorder& r, const BoxContact& c) {
    if (r.n < 1 || !(r.got[0].normal == c.normal) || std::fabs(r.got[0].depth - c.depth) > 1e-5f)
        return false;
    btVector3 lo = r.got[0].point, hi = lo;
    for (int i = 1; i < std::min(r.n, 8); ++i) {
        lo.setMin(r.got[i].point);
        hi.setMax(r.got[i].point);
    }
    const btVector3 slack(1e-4f, 1e-4f, 1e-4f);
    lo -= slack;
    hi += slack;
    return lo.x() <= c.point.x() && c.point.x() <= hi.x() && lo.y() <= c.point.y() && c.point.y() <= hi.y() &&
           lo.z() <= c.point.z() && c.point.z() <= hi.z();
}

void checkAgainstBullet(const btBoxShape* b0, const btBoxShape* b1, const btTransform& x0,
                        const btTransform& x1, const BoxContact* c, int n) {
    btDiscreteCollisionDetectorInterface::ClosestPointInput in;
    in.m_maximumDistanceSquared = BT_LARGE_FLOAT;
    in.m_transformA = x0;
    in.m_transformB = x1;
    Recorder r;
    btBoxBoxDetector(b0, b1).getClosestPoints(in, r, nullptr);
    bool same = r.n == n;
    for (int i = 0; same && i < n; ++i)
        same = r.got[i].normal == c[i].normal && near(r.got[i].point, c[i].point) &&
               std::fabs(r.got[i].depth - c[i].depth) <= 1e-5f;
    if (!same && n == 1) same = standsFor(r, c[0]);
    assert(same && "the unturned box-box contacts differ from Bullet's");
    (void)same;
}
#endif

// Bullet's box size with the margin, asking for the margin once rather than three times.
btVector3 halfWithMargin(const btBoxShape* b) {
    const btScalar m = b->getMargin();
    return b->getHalfExtentsWithoutMargin() + btVector3(m, m, m);
}

// Whether contacts can turn the object: not a static or kinematic one, nor a body with every rotation frozen.
bool turnable(const btCollisionObject* o) {
    const btRigidBody* rb = btRigidBody::upcast(o);
    return rb && !rb->isStaticOrKinematicObject() && !rb->getAngularFactor().isZero();
}

bool responds(const btCollisionObject* o) {
    return !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

class BoxBoxAlgorithm final : public btActivatingCollisionAlgorithm {
  public:
    BoxBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                    const btCollisionObjectWrapper* w1)
        : btActivatingCollisionAlgorithm(ci, w0, w1),
          manifold_(newManifold(ci, w0, w1)),
          general_(manifold_, ci, w0, w1) {}

    ~BoxBoxAlgorithm() override {
        if (manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo& info, btManifoldResult* result) override {
        if (!manifold_) return;
        const auto* b0 = static_cast<const btBoxShape*>(w0->getCollisionShape());
        const auto* b1 = static_cast<const btBoxShape*>(w1->getCollisionShape());
        const btCollisionObject* o0 = w0->getCollisionObject();
        const btCollisionObject* o1 = w1->getCollisionObject();
        // One point does when the contact turns nothing: neither side can turn, or it only tells a trigger.
        const bool onePoint = (!turnable(o0) && !turnable(o1)) || !responds(o0) || !responds(o1);
        BoxContact c[4];
        const int n = unturnedBoxContacts(w0->getWorldTransform(), halfWithMargin(b0),
                                          w1->getWorldTransform(), halfWithMargin(b1), onePoint, c);
        if (n < 0) {
            general_.processCollision(w0, w1, info, result);  // it shares the manifold and leaves the refresh
        } else {
#ifndef NDEBUG
            checkAgainstBullet(b0, b1, w0->getWorldTransform(), w1->getWorldTransform(), c, n);
#endif
            result->setPersistentManifold(manifold_);
            for (int i = 0; i < n; ++i)
                result->addContactPoint(c[i].normal, c[i].point, c[i].depth);
        }
        result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& out) override {
        if (manifold_) out.push_back(manifold_);
    }

  private:
    static btPersistentManifold* newManifold(const btCollisionAlgorithmConstructionInfo& ci,
                                             const btCollisionObjectWrapper* w0,
                                             const btCollisionObjectWrapper* w1) {
        const btCollisionObject* o0 = w0->getCollisionObject();
        const btCollisionObject* o1 = w1->getCollisionObject();
        return ci.m_dispatcher1->needsCollision(o0, o1) ? ci.m_dispatcher1->getNewManifold(o0, o1) : nullptr;
    }

    btPersistentManifold* manifold_;
    btBoxBoxCollisionAlgorithm general_;  // turned boxes, and the choice among more than four points
};

struct BoxBoxCreateFunc final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
        void* at = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxBoxAlgorithm));
        return new (at) BoxBoxAlgorithm(ci, w0, w1);
    }
};

}  // namespace

btCollisionAlgorithmCreateFunc* boxBoxAlgorithm() {
    static BoxBoxCreateFunc f;  // stateless: one serves every world
    return &f;
}

}  // namespace zv::physics_detail
