#pragma once
// The engine fixture with a hidden window on the offscreen video driver: a real GL context, no X
// server. A machine without GL skips the case.
#include <cstdlib>
#include <string>

#include "common/fixture.h"
#include "platform/desktop/desktop.h"

namespace zv::test {

class WindowFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        if (!openAtSetUp) return;
        std::string err;
        if (!openWindow(width, height, err)) GTEST_SKIP() << "no GL context: " << err;
    }
    void TearDown() override {
        desktop.close();
        EngineFixture::TearDown();
    }
    bool openWindow(int w, int h, std::string& err) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.width = w;
        o.height = h;
        o.hidden = true;
        o.vsync = false;
        return desktop.open(o, err);
    }

    // The window SetUp opens; a derived fixture's constructor may change them, or open its own.
    int width = 640, height = 360;
    bool openAtSetUp = true;
    Desktop desktop;
};

}  // namespace zv::test
