#pragma once
// The game's menu scene on a memory store, with taps through the pointer routing.
#include <gtest/gtest.h>

#include <string>

#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "menus/MenuController.h"
#include "menus/taps.h"
#include "platform/services/system.h"
#include "platform/ui/widgets.h"

namespace zv::test {

class MenuScene : public EngineFixture {
  protected:
    // The menu's clock: a fixed local date and time, so a run does not depend on the day it runs.
    static constexpr DateTime kToday{2026, 6, 15, 10, 0, 0};

    // Loads the menu and runs its first frames; `settle` lets the input gate open and panels come in.
    // Unless a case asks for the daily gift, today's is already taken, so its panel stays out.
    void openMenu(bool settle = true) {
        Clock::set(clockAt, engine->time().unscaledTime);
        if (giftTakenToday) store->setString(Key::lastgiftdatetime.name, clockAt.isoDate());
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
    DateTime clockAt = kToday;
    bool giftTakenToday = true;
};

}  // namespace zv::test
