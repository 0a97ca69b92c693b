// Contacts: read from Bullet's manifolds after a step, compared with the previous step's, and handed to
// the components of both sides as enter, stay and exit.
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/physics/world.h"

namespace zv::physics_detail {

namespace {

// A trigger touches only while the boxes overlap; Bullet keeps a point a little past separation.
constexpr float kTriggerTouch = 0;
// Solids rest a hair apart between steps as often as a hair inside: metres.
constexpr float kSolidTouch = 0.005f;

ColliderRec* recOf(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == kTagBody) {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        if (b->parts.empty()) return nullptr;
        if (!b->compound) return b->parts[0];
        return b->parts[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(b->parts.size()) - 1))];
    }
    return static_cast<ColliderRec*>(o->getUserPointer());
}

bool hasCompound(const btCollisionObject* o) {
    return o->getUserIndex() == kTagBody && static_cast<BodyRec*>(o->getUserPointer())->compound;
}

Object* bodyObject(const ColliderRec& r) {
    return r.body && r.body->rb ? &r.body->rb->object() : nullptr;
}

// The phase bit a component needs to hear this kind of event; enters and exits reach every component.
uint32_t needFor(EventKind kind, bool trigger) {
    if (kind != EventKind::Stay) return 0;
    return trigger ? kPhaseTriggerStay : kPhaseCollisionStay;
}

bool wants(const Component& c, uint32_t need) {
    return !c.destroyed() && (need == 0 || (c.phases() & need) != 0);
}

// The components that hear about a collider's contacts: its object's, and its body object's below that.
template <class Fn>
void forEachListener(const ColliderRec& r, uint32_t need, Fn&& fn) {
    Object* own = &r.collider->object();
    Object* body = bodyObject(r);
    for (Object* o : {own, body == own ? nullptr : body}) {
        if (!o || o->destroyed()) continue;
        const auto& comps = o->components();
        for (size_t i = 0; i < comps.size(); ++i)  // by index: a callback may add a component
            if (wants(*comps[i], need)) fn(*comps[i]);
    }
}

// The stay phases some component hearing r's contacts handles. Kept until a component with a stay callback
// joins any object; a listener that goes away only makes it say yes to no one.
uint32_t stayListeners(ColliderRec& r) {
    const uint64_t added = Object::stayListenersAdded();
    if (r.listenersSeen == added) return r.stayListeners;
    uint32_t phases = 0;
    Object* own = &r.collider->object();
    Object* body = bodyObject(r);
    for (Object* o : {own, body == own ? nullptr : body}) {
        if (!o || o->destroyed()) continue;
        for (const auto& c : o->components())
            if (!c->destroyed()) phases |= c->phases();
    }
    r.listenersSeen = added;
    r.stayListeners = phases & (kPhaseTriggerStay | kPhaseCollisionStay);
    return r.stayListeners;
}

Collision collisionFor(const ColliderRec& self, const ColliderRec& other, const Contact& c, Vec3 normal) {
    Collision k;
    k.collider = other.collider;
    k.rigidbody = other.body ? other.body->rb : nullptr;
    k.object = k.rigidbody ? &k.rigidbody->object() : &other.collider->object();
    k.point = c.point;
    k.normal = normal;
    k.separation = c.separation;
    Vec3 vs = self.body ? self.body->stepVelocity : Vec3{};
    Vec3 vo = other.body ? other.body->stepVelocity : Vec3{};
    k.relativeVelocity = vs - vo;
    return k;
}

void sendTrigger(EventKind kind, const ColliderRec& self, Collider& other) {
    forEachListener(self, needFor(kind, true), [&](Component& c) {
        switch (kind) {
            case EventKind::Enter:
                c.onTriggerEnter(other);
                break;
            case EventKind::Stay:
                c.onTriggerStay(other);
                break;
            case EventKind::Exit:
                c.onTriggerExit(other);
                break;
        }
    });
}

void sendCollision(EventKind kind, const ColliderRec& self, Collision& k) {
    forEachListener(self, needFor(kind, false), [&](Component& c) {
        switch (kind) {
            case EventKind::Enter:
                c.onCollisionEnter(k);
                break;
            case EventKind::Stay:
                c.onCollisionStay(k);
                break;
            case EventKind::Exit:
                c.onCollisionExit(k);
                break;
        }
    });
}

}  // namespace

void World::findContacts() {
    fresh_.clear();
    auto add = [this](const btCollisionObject* o0, const btCollisionObject* o1, const btManifoldPoint& pt) {
        ColliderRec* a = recOf(o0, pt.m_index0);
        ColliderRec* b = recOf(o1, pt.m_index1);
        if (!a || !b || a == b) return;
        bool trigger = a->trigger || b->trigger;
        float d = pt.getDistance();
        if (d > (trigger ? kTriggerTouch : kSolidTouch)) return;
        Vec3 normal = fromBt(pt.m_normalWorldOnB);  // from b towards a: pushes a away
        Vec3 point = (fromBt(pt.getPositionWorldOnA()) + fromBt(pt.getPositionWorldOnB())) * 0.5f;
        if (a->id > b->id) {
            std::swap(a, b);
            normal = -normal;
        }
        Contact c;
        c.a = a;
        c.b = b;
        c.key = (uint64_t(a->id) << 32) | b->id;
        c.point = point;
        c.normal = normal;
        c.separation = d;
        c.trigger = trigger;
        fresh_.push_back(c);
    };
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (hasCompound(o0) || hasCompound(o1)) {
            for (int p = 0; p < points; ++p)  // a compound's points may belong to different parts
                add(o0, o1, m->getContactPoint(p));
        } else {
            int deepest = 0;
            for (int p = 1; p < points; ++p)
                if (m->getContactPoint(p).getDistance() < m->getContactPoint(deepest).getDistance())
                    deepest = p;
            add(o0, o1, m->getContactPoint(deepest));
        }
        // A kept point of a box passing through a trigger still reads as deep inside after it has left
        // along the old normal; the solver needs no memory of trigger points, so each step starts afresh.
        if ((o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE)
            m->clearManifold();
    }
    auto before = [](const Contact& x, const Contact& y) {
        return x.key != y.key ? x.key < y.key : x.separation < y.separation;
    };
    // Bullet keeps its manifolds in the order their pairs began, so from one step to the next they mostly
    // come in order already.
    if (!std::is_sorted(fresh_.begin(), fresh_.end(), before))
        std::sort(fresh_.begin(), fresh_.end(), before);
    fresh_.erase(std::unique(fresh_.begin(), fresh_.end(),
                             [](const Contact& x, const Contact& y) { return x.key == y.key; }),
                 fresh_.end());

    // Both lists are sorted by key: one walk finds what began, what goes on and what ended.
    size_t i = 0, j = 0;
    while (i < contacts_.size() || j < fresh_.size()) {
        if (i < contacts_.size() && contacts_[i].removed) {
            ++i;
        } else if (j == fresh_.size() || (i < contacts_.size() && contacts_[i].key < fresh_[j].key)) {
            if (contacts_[i].entered) events_.push_back({EventKind::Exit, -1, contacts_[i]});
            ++i;
        } else if (i == contacts_.size() || fresh_[j].key < contacts_[i].key) {
            events_.push_back({EventKind::Enter, static_cast<int>(j), {}});
            ++j;
        } else {
            Contact& c = fresh_[j];
            c.entered = contacts_[i].entered;
            if (!c.entered) {
                events_.push_back({EventKind::Enter, static_cast<int>(j), {}});
            } else {
                const uint32_t need = needFor(EventKind::Stay, c.trigger);
                if ((stayListeners(*c.a) | stayListeners(*c.b)) & need)  // no one to hear it: no event
                    events_.push_back({EventKind::Stay, static_cast<int>(j), {}});
            }
            ++i;
            ++j;
        }
    }
    contacts_.swap(fresh_);
}

void World::dropContacts(ColliderRec* r, bool exits) {
    for (Contact& c : contacts_) {
        if (c.removed || (c.a != r && c.b != r)) continue;
        c.removed = true;
        garbage_ = true;
        if (exits && c.entered) events_.push_back({EventKind::Exit, -1, c});
    }
}

void World::drain() {
    ++deferDepth_;  // removals made by callbacks queue behind the events being delivered
    for (size_t i = 0; i < events_.size(); ++i) {
        Event e = events_[i];  // copied: a callback may grow the queue
        deliver(e);
    }
    events_.clear();
    --deferDepth_;
}

void World::deliver(const Event& e) {
    Contact c;
    if (e.kind == EventKind::Exit) {
        c = e.data;
    } else {
        Contact& live = contacts_[static_cast<size_t>(e.contact)];
        if (live.removed) return;  // a side left the world during this delivery
        if (e.kind == EventKind::Enter) live.entered = true;
        c = live;
    }
    if (!c.a->collider || !c.b->collider) return;
    if (c.trigger) {
        sendTrigger(e.kind, *c.a, *c.b->collider);
        sendTrigger(e.kind, *c.b, *c.a->collider);
    } else {
        // A side with no one to hear a stay costs no collision record. Checked one side at a time: the first
        // side's callbacks may take the second out of the world.
        const uint32_t need = needFor(e.kind, false);
        if (need == 0 || (stayListeners(*c.a) & need)) {
            Collision ka = collisionFor(*c.a, *c.b, c, c.normal);
            sendCollision(e.kind, *c.a, ka);
        }
        if (need == 0 || (stayListeners(*c.b) & need)) {
            Collision kb = collisionFor(*c.b, *c.a, c, -c.normal);
            sendCollision(e.kind, *c.b, kb);
        }
    }
}

}  // namespace zv::physics_detail
