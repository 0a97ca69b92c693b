#pragma once
// A whole game process as the headless runner drives it: real store file, simulated ad network,
// the game's content; input held as a player would.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "common/held_input.h"
#include "economy/AdsManager.h"
#include "platform/input/input.h"
#include "platform/object/statics.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/log.h"

namespace zv::test {

class GameRun : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::clear();
        Statics::resetAll();  // every case starts as a fresh launch
        Input::state() = InputState{};  // with no key held over from the last case
        dir = std::filesystem::temp_directory_path() /
              ("zv-run-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    void TearDown() override {
        app.reset();
        std::filesystem::remove_all(dir);
    }
    void start(std::vector<std::pair<std::string, std::string>> prefs, const std::string& ads = "fill") {
        AppOptions o;
        o.headless = true;
        o.scene = "Stage_1";
        o.dataDir = dir.string();
        o.ads = ads;
        app = std::make_unique<GameApp>();
        std::string err;
        for (auto& [k, v] : prefs) {
            PrefValue p;
            ASSERT_TRUE(parsePref(k, v, p, err)) << err;
            o.prefs.push_back(std::move(p));
        }
        ASSERT_TRUE(app->boot(o, err)) << err;
        app->setInputSource(&held);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            app->frame(1.0 / 60.0);
    }
    void hold(Control c, bool on) { held.hold(c, on); }
    Object* spawn(const char* prefab, Vec3 at) {
        std::string err;
        Object* o = app->scenes().instantiatePrefab(prefab, err);
        EXPECT_NE(o, nullptr) << err;
        if (o) o->transform().setPosition(at);
        return o;
    }

    std::filesystem::path dir;
    std::unique_ptr<GameApp> app;
    HeldInput held;
};

}  // namespace zv::test
