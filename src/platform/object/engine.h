#pragma once
// The engine: owns every object, runs the lifecycle and the frame, and holds the process's services.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/loop/scheduler.h"
#include "platform/loop/time.h"
#include "platform/object/object.h"

namespace zv {

class Store;
class SceneManager;

// The physics world, seen by the frame loop. The null one does nothing.
class PhysicsHooks {
  public:
    virtual ~PhysicsHooks() = default;
    virtual void step(float dt) = 0;  // also dispatches the step's contacts
};

// A per-frame hook the front ends add (input sampling, rendering, audio sync).
struct FrameHooks {
    std::function<void()> beginFrame;  // input is sampled
    std::function<void()> render;  // after late update, before GUI calls
    std::function<void()> endFrame;  // after everything else
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();

    // One frame of the given real time (seconds, before the 1/3 s clamp and the time scale).
    void frame(double realDt);
    void runFrames(int n, double dt) {
        for (int i = 0; i < n; ++i)
            frame(dt);
    }

    // Objects.
    Object* createObject(std::string name, Transform* parent = nullptr);
    // Every object now, persistent ones too (the end of a process or a test).
    void destroyEverything();
    Object* resolve(Handle h) const { return objects_.get(h); }
    Component* resolveComp(Handle h) const { return comps_.get(h); }
    const std::vector<Object*>& objects() const { return order_; }
    template <class T>
    T* findObjectOfType() const {
        for (Object* o : order_)
            if (!o->destroyed() && o->activeInHierarchy())
                for (auto& c : o->components())
                    if (c->isActiveAndEnabled())
                        if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }

    TimeState& time() { return time_; }

    PhysicsHooks* physics() const { return physics_.get(); }
    void setPhysics(std::unique_ptr<PhysicsHooks> p);
    FrameHooks& hooks() { return hooks_; }
    Store* store() const { return store_; }
    void setStore(Store* s) { store_ = s; }
    SceneManager* scenes() const { return scenes_; }

  private:
    // The lifecycle plumbing: objects, components, the scene loader and the scheduler reach it through
    // EngineInternals (platform code only), never the game.
    friend class Object;
    friend class Component;
    friend struct EngineInternals;

    // An object the engine does not yet run: no lifecycle calls until bringToLife (loader, instantiate).
    Object* createDormant(std::string name);
    // Wakes and enables an object tree that was built inactive-to-the-engine (loader, instantiate).
    void bringToLife(Object* root);
    void destroyObject(Object* o, float delay);
    void destroyComponent(Component* c);
    void destroyAllNonPersistent();
    // Carries out queued destroys now (end of frame, scene loads, failed loads).
    void flushDestroys();
    void registerComponent(Component* c);
    void componentBecameActive(Component* c);
    void componentBecameInactive(Component* c);
    Scheduler& scheduler() { return scheduler_; }
    void setScenes(SceneManager* s) { scenes_ = s; }

    void runStarts();
    void runPhase(uint32_t phase);
    void reallyDestroy(Object* o);
    void wakeTree(Object* o);

    SlotTable<Object> objects_;
    SlotTable<Component> comps_;
    std::vector<Object*> order_;  // every live object, in creation order; the engine owns them
    std::vector<Component*> phaseLists_[4];
    std::vector<Component*> pendingStart_;
    std::vector<Object*> pendingDestroy_;
    std::vector<Component*> pendingDestroyComps_;
    std::vector<Object*> spareDestroy_;  // the queues' spares, and the tree being destroyed: kept, so that
    std::vector<Component*> spareDestroyComps_;  // a steady stream of destroys allocates nothing
    std::vector<Object*> destroyScratch_;
    bool listsDirty_ = false;
    Scheduler scheduler_;
    TimeState time_;
    std::unique_ptr<PhysicsHooks> physics_;
    FrameHooks hooks_;
    Store* store_ = nullptr;
    SceneManager* scenes_ = nullptr;
    Engine* previous_ = nullptr;
};

template <class T>
T* findObjectOfType() {
    return Engine::current().findObjectOfType<T>();
}

}  // namespace zv
