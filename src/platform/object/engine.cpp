/*
 * Runs the game's objects: creates them, calls their lifecycle methods in a fixed order each
 * frame, deletes them and copies whole trees. An object is dormant or live; a dormant tree is
 * built and wired first, then bringToLife wakes it in one go. Activation queues a component's
 * start, and runStarts carries it out before any phase calls that component. Destroys are queued
 * too, and frame carries them out after its phases, so the raw pointers in the phase lists stay
 * valid while a phase runs.
 */
#include "platform/object/engine.h"

#include "platform/object/engine_internals.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "platform/anim/animation.h"
#include "platform/input/input.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/store.h"

namespace zv {

namespace {
Engine* g_current = nullptr;
constexpr double kFixedStep = 0.02;  // exactly, in double, so 50 steps make one second of game time

int phaseIndex(uint32_t phase) {
    switch (phase) {
        case kPhaseUpdate:
            return 0;
        case kPhaseFixed:
            return 1;
        case kPhaseLate:
            return 2;
        default:
            return 3;
    }
}
}  // namespace

// The engine that was current is remembered and becomes current again when this one ends, so
// engines must be destroyed in the reverse order of their creation.
Engine::Engine() : previous_(g_current) {
    g_current = this;
    for (auto& l : phaseLists_)
        l.reserve(1024);
    pendingStart_.reserve(256);
    pendingDestroy_.reserve(64);
    pendingDestroyComps_.reserve(64);
}

Engine::~Engine() {
    // Comes first because the callbacks it runs may use Engine::current(), the scheduler or the
    // physics, which must all still be in place.
    destroyEverything();
    scheduler_.clear();
    physics_.reset();
    g_current = previous_;
}

Engine& Engine::current() {
    assert(g_current && "no engine exists");
    return *g_current;
}

bool Engine::exists() {
    return g_current != nullptr;
}

void Engine::setPhysics(std::unique_ptr<PhysicsHooks> p) {
    physics_ = std::move(p);
}

Object* Engine::createDormant(std::string name) {
    Object* o = new Object();
    o->name_ = std::move(name);
    o->handle_ = objects_.add(o);
    order_.push_back(o);
    return o;
}

Object* Engine::createObject(std::string name, Transform* parent) {
    Object* o = new Object();
    o->name_ = std::move(name);
    o->handle_ = objects_.add(o);
    order_.push_back(o);
    // The parent is set while the object is not yet live, so setParent triggers no activation.
    // Under a dormant parent the object stays dormant and wakes with the parent's tree.
    if (parent) o->transform_.setParent(parent, false);
    bool parentLive = !parent || parent->object().live_;
    if (parentLive) {
        o->live_ = true;
        o->activeInHierarchy_ = parent ? parent->object().activeInHierarchy_ : true;
    }
    return o;
}

// The whole tree is marked live before any callback runs, so an awake that calls setActive on a
// relative is acted on at once and not merely stored.
void Engine::wakeTree(Object* o) {
    o->live_ = true;
    for (Object* c : o->transform_.children_)
        wakeTree(c);
}

void Engine::bringToLife(Object* root) {
    wakeTree(root);
    // Everything below starts as inactive to the engine; the refresh wakes and enables in creation order.
    Transform* p = root->transform_.parent();
    // A root has no parent to hold it back, so it is treated as if it had an active one.
    root->refreshActive(p ? p->object().activeInHierarchy_ : true);
}

void Engine::registerComponent(Component* c) {
    c->handle_ = comps_.add(c);
    scheduler_.expectOwners(comps_.capacity());
    // A component that asks for several phases lands in several lists. Each list keeps the order
    // of registration, which is also the order of the calls.
    for (uint32_t bit : {kPhaseUpdate, kPhaseFixed, kPhaseLate, kPhaseGui})
        if (c->phases_ & bit) phaseLists_[phaseIndex(bit)].push_back(c);
}

// onEnable runs at each activation, start only once. startQueued_ keeps a component that is
// switched off and on again before the next runStarts from being queued twice.
void Engine::componentBecameActive(Component* c) {
    c->onEnable();
    if (!c->started_ && !c->startQueued_ && !c->destroyed_) {
        c->startQueued_ = true;
        pendingStart_.push_back(c);
    }
}

void Engine::componentBecameInactive(Component* c) {
    c->onDisable();
}

void Engine::runStarts() {
    // The size is read anew on each pass: a start that activates another component appends to this
    // list, and the newcomer is started in the same call.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        // Cleared even for a component that is skipped below, or componentBecameActive would
        // refuse to queue it again.
        c->startQueued_ = false;
        if (c->destroyed_ || c->started_ || !c->isActiveAndEnabled())
            continue;  // requeued when enabled again
        c->started_ = true;
        c->start();
    }
    pendingStart_.clear();
}

// Activity is checked when a component's turn comes, so one switched off earlier in the same phase
// is passed over. Access by index survives a growth of the list during a callback.
void Engine::runPhase(uint32_t phase) {
    auto& list = phaseLists_[phaseIndex(phase)];
    const size_t n = list.size();  // components added during the phase wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c->started_ || !c->isActiveAndEnabled()) continue;
        switch (phase) {
            case kPhaseUpdate:
                c->update();
                break;
            case kPhaseFixed:
                c->fixedUpdate();
                break;
            case kPhaseLate:
                c->lateUpdate();
                break;
            default:
                c->onGUI();
                break;
        }
    }
}

void Engine::frame(double realDt) {
    TimeState& t = time_;
    double clamped = std::clamp(realDt, 0.0, TimeState::kMaxFrame);
    // The clock reads the time at the beginning of the frame: the first frame is at 0, and a wait of
    // 3 s started in it resumes on frame 181 at 60 frames a second.
    if (t.frameCount > 0) {
        t.time += clamped * t.timeScale;
        t.unscaledTime += clamped;
    }
    // Done after the clock has moved, so the first frame of a new level reads exactly 0 seconds
    // since its load.
    if (t.levelJustLoaded) {
        t.levelLoadTime = t.time;
        t.levelJustLoaded = false;
    }
    t.unscaledDelta = static_cast<float>(clamped);
    t.delta = static_cast<float>(clamped * t.timeScale);
    t.frameCount++;

    if (hooks_.beginFrame) hooks_.beginFrame();
    Input::sampleDriver(t.unscaledTime);
    runStarts();

    // At 60 frames a second and time scale 1, the first frame collects 0.0167 and runs no step;
    // the second reaches 0.0333, runs one and keeps 0.0133. The tolerance of 1e-9 still counts a
    // sum that rounding left just under 0.02. At time scale 0 nothing is collected and fixed
    // updates stop.
    t.fixedAccumulator += clamped * t.timeScale;
    while (t.fixedAccumulator >= kFixedStep - 1e-9) {
        t.fixedAccumulator -= kFixedStep;
        t.inFixedStep = true;
        runPhase(kPhaseFixed);
        if (physics_) physics_->step(static_cast<float>(kFixedStep));
        t.inFixedStep = false;
    }

    // A second round, for components that the fixed updates or physics contacts activated; without
    // it they would miss this frame's update.
    runStarts();
    runPhase(kPhaseUpdate);
    scheduler_.resumeDue(t.time, t.frameCount);
    scheduler_.fireInvokes(t.time);
    evaluateAnimators(t.delta);
    runPhase(kPhaseLate);
    if (hooks_.render) hooks_.render();
    runPhase(kPhaseGui);

    scheduler_.resumeEndOfFrame(t.frameCount);
    // Timed destroys go before the flush, so whatever they queue is gone in the same frame. A
    // pending scene load waits until after it, when no phase is running.
    scheduler_.fireDestroys(t.time);
    flushDestroys();
    if (store_) store_->commitFrame();
    if (scenes_) scenes_->applyPendingLoad();
    if (hooks_.endFrame) hooks_.endFrame();
}

// A delayed destroy is kept by handle, so an object that dies sooner leaves only a stale handle
// behind; the delay counts in scaled game time. Without a delay the object is queued once and
// stays active until the next flushDestroys.
void Engine::destroyObject(Object* o, float delay) {
    if (!o || o->destroyed_) return;
    if (delay > 0) {
        scheduler_.destroyLater(o->handle_, time_.time + delay);
        return;
    }
    if (std::find(pendingDestroy_.begin(), pendingDestroy_.end(), o) == pendingDestroy_.end())
        pendingDestroy_.push_back(o);
}

void Engine::destroyComponent(Component* c) {
    if (!c || c->destroyed_) return;
    if (std::find(pendingDestroyComps_.begin(), pendingDestroyComps_.end(), c) == pendingDestroyComps_.end())
        pendingDestroyComps_.push_back(c);
}

namespace {
void collectTree(Object* o, std::vector<Object*>& out) {
    out.push_back(o);
    for (size_t i = 0; i < o->transform().childCount(); ++i)
        collectTree(&o->transform().child(i).object(), out);
}
}  // namespace

// Ends a tree in two passes, so that active components throughout it get onDisable before the
// first onDestroy. A component that never awoke gets no onDestroy. The early return covers a child
// queued along with its parent and already ended with it. Memory is freed later, by the sweep in
// flushDestroys.
void Engine::reallyDestroy(Object* o) {
    if (o->destroyed_) return;
    std::vector<Object*> tree;
    tree.swap(destroyScratch_);  // a destroy from inside one of the callbacks below gets a fresh list
    tree.clear();
    collectTree(o, tree);
    for (Object* x : tree)
        for (auto& c : x->components_)
            if (!c->destroyed_ && c->isActiveAndEnabled()) c->onDisable();
    for (Object* x : tree) {
        for (auto& c : x->components_) {
            if (c->destroyed_) continue;
            if (c->awoken_) c->onDestroy();
            scheduler_.stopAll(*c);
            scheduler_.cancelInvokes(*c);
            c->destroyed_ = true;
            // From here on the handle resolves to null, while raw pointers to the component stay
            // valid until the sweep.
            comps_.remove(c->handle_);
        }
        x->destroyed_ = true;
        x->activeInHierarchy_ = false;
        objects_.remove(x->handle_);
    }
    // Only the top of the tree is unlinked from its parent; the objects below are deleted along
    // with it.
    if (Object* p = o->transform_.parent_) std::erase(p->transform_.children_, o);
    o->transform_.parent_ = nullptr;
    listsDirty_ = true;
    if (tree.capacity() > destroyScratch_.capacity()) destroyScratch_.swap(tree);
}

void Engine::flushDestroys() {
    if (pendingDestroy_.empty() && pendingDestroyComps_.empty() && !listsDirty_) return;
    // onDestroy may destroy more; loop until nothing is queued.
    while (!pendingDestroy_.empty() || !pendingDestroyComps_.empty()) {
        // The queues and their spares trade places, so neither is ever grown again once it has been.
        std::vector<Object*> objs;
        objs.swap(spareDestroy_);
        objs.swap(pendingDestroy_);
        std::vector<Component*> comps;
        comps.swap(spareDestroyComps_);
        comps.swap(pendingDestroyComps_);
        for (Component* c : comps) {
            if (c->destroyed_) continue;
            if (c->isActiveAndEnabled()) c->onDisable();
            if (c->awoken_) c->onDestroy();
            scheduler_.stopAll(*c);
            scheduler_.cancelInvokes(*c);
            c->destroyed_ = true;
            comps_.remove(c->handle_);
            listsDirty_ = true;
        }
        for (Object* o : objs)
            reallyDestroy(o);
        objs.clear();
        spareDestroy_.swap(objs);
        comps.clear();
        spareDestroyComps_.swap(comps);
    }
    if (!listsDirty_) return;
    // The test reads the component itself, so the phase lists and pendingStart_ must drop their
    // pointers before the owning lists below free the components.
    auto dead = [](Component* c) { return c->destroyed_; };
    for (auto& l : phaseLists_)
        std::erase_if(l, dead);
    std::erase_if(pendingStart_, dead);
    for (Object* o : order_)
        if (!o->destroyed_) std::erase_if(o->components_, [](auto& c) { return c->destroyed_; });
    std::erase_if(order_, [](Object* o) {
        if (!o->destroyed_) return false;
        delete o;
        return true;
    });
    listsDirty_ = false;
}

// Only roots are looked at, since children go with their root; a persistent flag on a child alone
// has no effect. destroyObject with no delay just queues, so order_ does not change under the
// loop.
void Engine::destroyAllNonPersistent() {
    for (Object* o : order_)
        if (!o->destroyed_ && !o->transform_.parent_ && !o->persistent_) destroyObject(o, 0);
    flushDestroys();
}

void Engine::destroyEverything() {
    for (Object* o : order_)
        if (!o->destroyed_ && !o->transform_.parent_) destroyObject(o, 0);
    flushDestroys();
}

// ---- instantiate ----

namespace {
// Leads from the handles of the originals to those of their copies; pairs lists the copied
// components whose fields still need remapping.
struct CloneMaps {
    std::unordered_map<uint64_t, Handle> objects, comps;
    std::vector<std::pair<const Component*, Component*>> pairs;
};
// Packs the slot into the high half and the generation into the low half: slot 5, generation 2
// gives 0x0000000500000002.
uint64_t key(Handle h) {
    return (uint64_t(h.slot) << 32) | h.gen;
}

// The copies are dormant, so setActive only stores its flag and addComponent calls no awake: the
// lifecycle does not begin until the copy is complete.
Object* cloneTree(Engine& e, const Object& src, Transform* parent, CloneMaps& maps) {
    Object* o = EngineInternals::createDormant(e, src.name());
    o->setTag(src.tag());
    o->setLayer(src.layer());
    o->setActive(src.activeSelf());
    if (parent) o->transform().setParent(parent, false);
    o->transform().setLocalPosition(src.transform().localPosition());
    o->transform().setLocalRotation(src.transform().localRotation());
    o->transform().setLocalScale(src.transform().localScale());
    maps.objects[key(src.handle())] = o->handle();
    for (auto& c : src.components()) {
        if (!c->type() || !c->type()->clone) continue;  // only registered, copyable types are copied
        Component* nc = o->addComponent(c->type()->clone(*c), c->type()->phases, c->type());
        maps.comps[key(c->handle())] = nc->handle();
        maps.pairs.emplace_back(c.get(), nc);
    }
    for (size_t i = 0; i < src.transform().childCount(); ++i)
        cloneTree(e, src.transform().child(i).object(), &o->transform(), maps);
    return o;
}
}  // namespace

// The copy keeps the original's world position and rotation even under another parent. Its scale
// is copied as a local value, so a scaled parent changes its size.
Object* instantiate(Object& original, Transform* parent) {
    return instantiate(original, original.transform().position(), original.transform().rotation(), parent);
}

Object* instantiate(Object& original, Vec3 position, Quat rotation, Transform* parent) {
    Engine& e = Engine::current();
    CloneMaps maps;
    Object* copy = cloneTree(e, original, nullptr, maps);
    if (parent) copy->transform().setParent(parent, false);
    copy->transform().setPosition(position);
    copy->transform().setRotation(rotation);
    RemapFn remap = [&](Handle h, bool isObject) {
        auto& m = isObject ? maps.objects : maps.comps;
        auto it = m.find(key(h));
        // A handle from outside the copied tree is returned unchanged, so the copy goes on sharing
        // that target with the original.
        return it == m.end() ? h : it->second;
    };
    // Runs after the whole tree is copied, since a field may refer to a part copied later, and
    // before bringToLife, so that awake already sees the copy's own parts.
    for (auto& [from, to] : maps.pairs)
        for (auto& f : to->type()->fields)
            if (f.remap) f.remap(*to, remap);
    EngineInternals::bringToLife(e, copy);
    return copy;
}

}  // namespace zv
