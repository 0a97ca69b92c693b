#pragma once
// The engine fixture fed by the desktop's event pump, as the window's loop feeds the game: SDL's events
// only (no window), pushed by the test and sampled at the start of each frame.
#include <SDL.h>

#include "common/fixture.h"
#include "platform/desktop/desktop.h"

namespace zv::test {

class EventPumpFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // As the game samples it: the frame's edges first, then the desktop's state.
        engine->hooks().beginFrame = [this] {
            Input::beginFrame();
            desktop.input().sample(Input::state(), engine->time().unscaledTime);
        };
    }
    void TearDown() override {
        desktop.close();
        SDL_Quit();
        EngineFixture::TearDown();
    }
    // One turn of the window's loop: the event pump, then a frame.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(desktop.pollEvents());
            frames(1);
        }
    }

    Desktop desktop;
};

}  // namespace zv::test
