#pragma once
// Game time: frame time is real time clamped to 1/3 s times the time scale; physics steps are fixed.
#include <cstdint>

namespace zv {

struct TimeState {
    static constexpr float kFixedStep = 0.02f;
    static constexpr double kMaxFrame = 1.0 / 3.0;

    float timeScale = 1;
    float delta = 0;  // scaled frame time
    float unscaledDelta = 0;  // clamped real frame time
    double time = 0;  // game time since start
    double unscaledTime = 0;
    double levelLoadTime = 0;  // game time when the current scene was loaded
    double fixedAccumulator = 0;
    bool levelJustLoaded = false;  // the next frame is the new scene's first
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

// The game's view of time.
class Time {
  public:
    static float deltaTime();  // the fixed step inside physics-step calls
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return TimeState::kFixedStep; }
    static float timeScale();
    static void setTimeScale(float s);
    static double time();
    static double timeSinceLevelLoad();
    static uint64_t frameCount();
};

}  // namespace zv
