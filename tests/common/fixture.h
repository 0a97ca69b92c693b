#pragma once
// A fresh engine with a memory store and the game's content, for tests that run frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/held_input.h"
#include "platform/input/input.h"
#include "platform/object/engine.h"
#include "platform/object/statics.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/log.h"
#include "platform/store/store.h"

namespace zv::test {

class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::clear();
        Statics::resetAll();  // every case starts as a fresh launch
        engine = std::make_unique<Engine>();
        installPhysics(*engine);
        store = makeMemoryStore();
        engine->setStore(store.get());
        Input::state() = InputState{};
        held = HeldInput{};
        engine->hooks().beginFrame = [this] {
            Input::beginFrame();
            held.sample(Input::state(), 0);
        };
        Time::setTimeScale(1);
    }
    void TearDown() override {
        engine->destroyEverything();
        scenes.reset();
        engine.reset();
    }

    // Builds objects from scene JSON text ("objects": [...]); fails the test on an error.
    std::vector<Object*> build(const std::string& json) {
        std::vector<Object*> roots;
        std::string err;
        EXPECT_TRUE(loadSceneText(json, "test.json", ZV_CONTENT_DIR, roots, err)) << err;
        return roots;
    }
    // The game's build list, with `name` loaded now.
    void loadGameScene(const std::string& name) {
        BuildList list;
        std::string err;
        ASSERT_TRUE(list.load(ZV_CONTENT_DIR, err)) << err;
        scenes = std::make_unique<SceneManager>(*engine, std::move(list), ZV_CONTENT_DIR);
        const SceneEntry* e = scenes->buildList().byName(name);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(scenes->loadNow(*e, err)) << err;
    }
    void frames(int n, double dt = 1.0 / 60.0) { engine->runFrames(n, dt); }
    // Input as the next frame samples it.
    void hold(Control c, bool down) { held.hold(c, down); }
    void tilt(float x) { held.tilt(x); }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<Store> store;
    std::unique_ptr<SceneManager> scenes;
    HeldInput held;
};

}  // namespace zv::test
