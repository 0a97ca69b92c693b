/*
 * Answers the game's time queries from the current engine's TimeState, looked up afresh on each
 * call, so no time is stored here.
 */
#include "platform/loop/time.h"

#include "platform/object/engine.h"

namespace zv {

float Time::deltaTime() {
    TimeState& t = Engine::current().time();
    return t.inFixedStep ? TimeState::kFixedStep : t.delta;
}
float Time::unscaledDeltaTime() {
    return Engine::current().time().unscaledDelta;
}
float Time::timeScale() {
    return Engine::current().time().timeScale;
}
// A negative scale is stored as 0, so it freezes game time instead of reversing it.
void Time::setTimeScale(float s) {
    Engine::current().time().timeScale = s < 0 ? 0 : s;
}
double Time::time() {
    return Engine::current().time().time;
}
double Time::timeSinceLevelLoad() {
    TimeState& t = Engine::current().time();
    return t.time - t.levelLoadTime;
}
uint64_t Time::frameCount() {
    return Engine::current().time().frameCount;
}

}  // namespace zv
