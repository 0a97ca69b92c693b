#include "gameplay/CountdownGauge.h"

#include "gameplay/LevelManager.h"
#include "platform/audio/audio.h"
#include "platform/loop/time.h"

bool CountdownGauge::runEndedElsewhere() const {
    zv::Object* failed = LevelFailed.get();
    return LevelManager::levelCompletednow || (failed && failed->activeSelf());
}

void CountdownGauge::start() {
    int half = TotalTime / 2;  // whole minutes, truncated
    time_delta = half == 0 ? 1.0f : static_cast<float>(half);
}

bool CountdownGauge::advance() {
    if (!expired()) {
        if (stopped_ || runEndedElsewhere()) {
            stopped_ = true;
            return false;
        }
        time += zv::Time::deltaTime() / 60;
    } else {
        // Repeated every frame: a resume from the pause panel cannot thaw the failed run.
        zv::setActive(LevelFailed, true);
        zv::AudioListener::setVolume(0);
        zv::Time::setTimeScale(0);
    }
    speed = time * 60 / time_delta;
    return true;
}
