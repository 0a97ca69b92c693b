#pragma once
// The engine's lifecycle plumbing for the rest of the engine layer (scene loading, sequences); the
// game's code never includes this.
#include <string>

#include "platform/object/engine.h"

namespace zv {

struct EngineInternals {
    static Object* createDormant(Engine& e, std::string name) { return e.createDormant(std::move(name)); }
    static void bringToLife(Engine& e, Object* root) { e.bringToLife(root); }
    static void destroyObject(Engine& e, Object* o, float delay) { e.destroyObject(o, delay); }
    static void destroyComponent(Engine& e, Component* c) { e.destroyComponent(c); }
    static void destroyAllNonPersistent(Engine& e) { e.destroyAllNonPersistent(); }
    static void flushDestroys(Engine& e) { e.flushDestroys(); }
    static void setScenes(Engine& e, SceneManager* s) { e.setScenes(s); }
    static Scheduler& scheduler(Engine& e) { return e.scheduler(); }
};

}  // namespace zv
