/*
 * Keeps the object tree and its active state, and turns changes to them into lifecycle calls.
 * World poses are not stored: they are worked out from local values by walking up the parents, and
 * the world setters convert back. The active state is cached per object and pushed down the tree
 * by refreshActive when a live object's own flag or parent changes. Sequences, invokes and
 * destroys are handed to the current engine, so one must exist; the handle lookups return null
 * without one.
 */
#include "platform/object/object.h"

#include "platform/object/engine_internals.h"

#include <cassert>

#include "platform/scene/registry.h"

namespace zv {

Object* resolveObject(Handle h) {
    return Engine::exists() ? Engine::current().resolve(h) : nullptr;
}
Component* resolveComponent(Handle h) {
    return Engine::exists() ? Engine::current().resolveComp(h) : nullptr;
}

// ---- Transform ----

void Transform::touch() {
    ++version_;
    ++changes_;
    for (Object* c : children_)
        c->transform_.touch();
}

Transform* Transform::parent() const {
    return parent_ ? &parent_->transform_ : nullptr;
}

// Nothing is cached: transformPoint asks the parent for its position, rotation and scale, and each
// of these walks up to the root. Deep trees make this costly, so keep the result when it is needed
// more than once.
Vec3 Transform::position() const {
    if (!parent_) return localPos_;
    return parent_->transform_.transformPoint(localPos_);
}

Quat Transform::rotation() const {
    if (!parent_) return localRot_;
    return parent_->transform_.rotation() * localRot_;
}

// A product per axis, which cannot express the skew that a rotated child gets under an unevenly
// scaled parent.
Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    return zv::scale(parent_->transform_.lossyScale(), localScale_);
}

// Scales, then rotates, then moves. With position (1,0,0), scale 2 and no rotation, local (3,0,0)
// becomes (7,0,0).
Vec3 Transform::transformPoint(Vec3 local) const {
    return position() + rotation() * zv::scale(lossyScale(), local);
}

// Undoes transformPoint in reverse order: (7,0,0) less (1,0,0) is (6,0,0), and divided by 2 gives
// (3,0,0). An axis with scale 0 cannot be undone and gives 0. Quat::inverse only flips signs, so
// it needs the unit length that the rotation setters keep.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 d = rotation().inverse() * (world - position());
    Vec3 s = lossyScale();
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void Transform::setPosition(Vec3 p) {
    localPos_ = parent_ ? parent_->transform_.inverseTransformPoint(p) : p;
    touch();
}
void Transform::setLocalPosition(Vec3 p) {
    localPos_ = p;
    touch();
}
void Transform::setRotation(Quat q) {
    // World rotation is parent times local, so the local part is the parent's inverse times q, in
    // that order. Normalising keeps rounding errors from building up over many small turns.
    localRot_ = parent_ ? (parent_->transform_.rotation().inverse() * q).normalized() : q.normalized();
    touch();
}
void Transform::setLocalRotation(Quat q) {
    localRot_ = q.normalized();
    touch();
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    touch();
}

// In Self space the offset is turned by the object's rotation but not scaled, so its length is in
// world units either way.
void Transform::translate(Vec3 d, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * d : d));
}

void Transform::rotate(Vec3 eulerDeg, Space space) {
    Quat q = Quat::euler(eulerDeg);
    // Multiplying on the right turns about the object's own axes; multiplying the world rotation
    // on the left, as below, turns about the world's.
    if (space == Space::Self)
        setLocalRotation(localRot_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotate(Vec3 axis, float deg, Space space) {
    Quat q = Quat::angleAxis(deg, axis);
    if (space == Space::Self)
        setLocalRotation(localRot_ * q);
    else
        setRotation(q * rotation());
}

// Swings the offset from the point, then turns the object by the same rotation. At (3,0,0), half a
// turn about the y axis through (1,0,0) takes the offset (2,0,0) to (-2,0,0) and the object to
// (-1,0,0).
void Transform::rotateAround(Vec3 point, Vec3 axis, float deg) {
    Quat q = Quat::angleAxis(deg, axis);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // A target closer than about 1e-6 gives no usable direction, so the rotation is left as it is.
    if (d.sqrLength() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, up));
}

// Setting the same parent again changes nothing, not even the order among siblings. The new parent
// must not be this object or one of its descendants, as the walks through the tree would then
// never end.
void Transform::setParent(Transform* parent, bool worldPositionStays) {
    Object* newParent = parent ? parent->owner_ : nullptr;
    if (newParent == parent_) return;
    for (Object* p = newParent; p; p = p->transform_.parent_)
        assert(p != owner_ && "cycle in the hierarchy");
    // Read before the links change, because these getters go through parent_.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->transform_.children_;
        std::erase(sib, owner_);
    }
    parent_ = newParent;
    if (parent_) parent_->transform_.children_.push_back(owner_);
    if (worldPositionStays) {
        localPos_ = parent_ ? parent_->transform_.inverseTransformPoint(wp) : wp;
        localRot_ = parent_ ? (parent_->transform_.rotation().inverse() * wr).normalized() : wr;
        // World scale 6 under a parent of scale 2 becomes local 3. On an axis where the parent has
        // scale 0, the old world scale is taken as the local one.
        Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3::one();
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    touch();
    // Comes last because it may run awake, onEnable or onDisable, which should find the new links
    // and pose in place.
    if (owner_->live_) owner_->refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

Transform& Transform::child(size_t i) const {
    return children_.at(i)->transform_;
}

// Takes one direct child per path part, the first living one with that name, inactive ones
// included. It does not go back to try a second child of the same name. An empty path gives this
// transform itself.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Object* c : cur->children_)
            if (!c->destroyed_ && c->name_ == part) {
                next = &c->transform_;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = &t->parent_->transform_;
    return *t;
}

// ---- Component ----

Transform& Component::transform() const {
    return object_->transform();
}
const std::string& Component::name() const {
    return object_->name();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy_;
}

void Component::setEnabled(bool e) {
    if (e == enabled_ || destroyed_) return;
    bool wasActive = isActiveAndEnabled();
    enabled_ = e;
    // On a dormant object only the flag is stored; refreshActive reads it when the tree is brought
    // to life.
    if (!object_->live_) return;
    bool nowActive = isActiveAndEnabled();
    if (wasActive && !nowActive)
        Engine::current().componentBecameInactive(this);
    else if (!wasActive && nowActive)
        Engine::current().componentBecameActive(this);
}

void Component::startSequence(Seq seq) {
    Engine::current().scheduler().start(*this, std::move(seq));
}
void Component::stopAllSequences() {
    Engine::current().scheduler().stopAll(*this);
}

void Component::invoke(std::string_view method, float delay) {
    invokeRepeating(method, delay, 0);
}

// A period of 0 means a single call, as invoke uses it. The delay is added to the scaled game
// time, so a paused clock holds the call back.
void Component::invokeRepeating(std::string_view method, float delay, float period) {
    const Handler* h = type_ ? type_->handler(method) : nullptr;
    assert(h && "invoke of a method that the component type does not register");
    if (!h) return;
    Engine& e = Engine::current();
    e.scheduler().invoke(*this, h, e.time().time + delay, period);
}

void Component::cancelInvoke() {
    Engine::current().scheduler().cancelInvokes(*this);
}
bool Component::isInvoking() const {
    return Engine::current().scheduler().invoking(*this);
}

// ---- Object ----

Object::Object() = default;
Object::~Object() = default;

Object* Object::create(std::string name) {
    return Engine::current().createObject(std::move(name));
}

std::string Object::path() const {
    std::string p = name_;
    for (Object* o = transform_.parent_; o; o = o->transform_.parent_)
        p = o->name_ + "/" + p;
    return p;
}

void Object::attach(std::unique_ptr<Component> c, uint32_t phases, const std::type_info& ti) {
    addComponent(std::move(c), phases, Registry::instance().byType(ti));
}

Component* Object::addComponent(std::unique_ptr<Component> c, uint32_t phases, const ComponentType* type) {
    Component* raw = c.get();
    // The fields are filled in before registerComponent, which sorts by phases_. Clones come
    // through here too, so the lifecycle flags are reset for a component that has yet to awake.
    raw->object_ = this;
    raw->type_ = type;
    raw->phases_ = phases;
    if (phases & (kPhaseTriggerStay | kPhaseCollisionStay)) ++stayListenersAdded_;
    raw->awoken_ = raw->started_ = raw->startQueued_ = raw->destroyed_ = false;
    components_.push_back(std::move(c));
    Engine::current().registerComponent(raw);
    // On an inactive or dormant object, awake is put off until refreshActive first finds the
    // object active.
    if (live_ && activeInHierarchy_) {
        raw->awoken_ = true;
        raw->awake();
        // Checked after awake, which may have disabled its own component; onEnable is then not
        // called.
        if (raw->isActiveAndEnabled()) Engine::current().componentBecameActive(raw);
    }
    return raw;
}

void Object::setActive(bool a) {
    if (a == activeSelf_) return;
    activeSelf_ = a;
    if (!live_) return;
    refreshActive(transform_.parent_ ? transform_.parent_->activeInHierarchy_ : true);
}

// Works from the parent down: this object's components are handled before its children. Each
// component awakes at most once, however often the object is switched off and on.
void Object::refreshActive(bool parentActive) {
    if (destroyed_) return;
    bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        Engine& e = Engine::current();
        activeInHierarchy_ = now;
        // Index loop: a callback may add a component to this object.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->destroyed_) continue;
            if (now) {
                if (!c->awoken_) {
                    c->awoken_ = true;
                    c->awake();
                }
                if (c->isActiveAndEnabled()) e.componentBecameActive(c);
            } else {
                // Tests enabled_ alone, since activeInHierarchy_ is already false here and
                // isActiveAndEnabled would fail for each component.
                if (c->enabled_) e.componentBecameInactive(c);
                e.scheduler().stopAll(*c);  // deactivation ends sequences; disabling does not
            }
        }
    }
    for (size_t i = 0; i < transform_.children_.size(); ++i)
        transform_.children_[i]->refreshActive(activeInHierarchy_);
}

// Reaches disabled components and inactive objects too. The result tells whether at least one
// component had a handler for the method.
bool Object::sendMessage(std::string_view method, int arg) {
    bool any = false;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_ || !c->type_) continue;
        if (const Handler* h = c->type_->handler(method)) {
            h->call(*c, arg);
            any = true;
        }
    }
    return any;
}

// ---- Scene queries ----

Object* find(std::string_view name) {
    // Active objects only, in creation order, so the oldest of several with the same name is
    // returned.
    for (Object* o : Engine::current().objects())
        if (!o->destroyed() && o->activeInHierarchy() && o->name() == name) return o;
    return nullptr;
}

Object* findWithTag(std::string_view tag) {
    for (Object* o : Engine::current().objects())
        if (!o->destroyed() && o->activeInHierarchy() && o->tag() == tag) return o;
    return nullptr;
}

void findAllWithTag(std::string_view tag, std::vector<Object*>& out) {
    out.clear();
    for (Object* o : Engine::current().objects())
        if (!o->destroyed() && o->activeInHierarchy() && o->tag() == tag) out.push_back(o);
}

// For "A/B/C" it looks for a root "A" and then for "B/C" below it. If that fails, the next root
// named "A" is tried. Unlike find, it also returns inactive objects.
Object* findByPath(std::string_view path) {
    size_t slash = path.find('/');
    std::string_view root = path.substr(0, slash);
    for (Object* o : Engine::current().objects()) {
        if (o->destroyed() || o->transform().parent() || o->name() != root) continue;
        if (slash == std::string_view::npos) return o;
        if (Transform* t = o->transform().find(path.substr(slash + 1))) return &t->object();
    }
    return nullptr;
}

void destroy(Object* o, float delay) {
    if (o) EngineInternals::destroyObject(Engine::current(), o, delay);
}
void destroy(Component* c) {
    if (c) EngineInternals::destroyComponent(Engine::current(), c);
}

void dontDestroyOnLoad(Object* o) {
    if (!o) return;
    // The flag goes on the root because destroyAllNonPersistent looks only at roots; the whole
    // tree around the object therefore survives.
    Object& root = o->transform().root().object();
    root.setPersistent(true);
}

}  // namespace zv
