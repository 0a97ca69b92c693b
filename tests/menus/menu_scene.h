#pragma once
// The game's menu scene on a memory store, with taps through the pointer routing.
#include <gtest/gtest.h>

#include <string>

#include "common/fixture.h"
#include "menus/MenuController.h"
#include "menus/taps.h"
#include "platform/ui/widgets.h"

namespace zv::test {

class MenuScene : public EngineFixture {
  protected:
    // Loads the menu and runs its first frames; `settle` lets the input gate open and panels come in.
    void openMenu(bool settle = true) {
        loadGameScene("MainMenu");
        frames(1);
        mc = findObjectOfType<MenuController>();
        ASSERT_NE(mc, nullptr);
        if (settle) frames(30);
    }
    ::testing::AssertionResult tap(const std::string& path, int maxFrames = 240) {
        return tapWhenReady(
            path, [this] { frames(1); }, maxFrames);
    }
    // Shown: active and not on its way out (a panel that moves out deactivates when it gets there).
    static bool shown(const char* path) {
        Object* o = findByPath(path);
        return o && o->activeInHierarchy();
    }
    // Runs frames until every panel has stopped moving.
    void rest() { frames(25); }

    MenuController* mc = nullptr;
};

}  // namespace zv::test
