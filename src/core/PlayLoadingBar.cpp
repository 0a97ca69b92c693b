/*
 * Maps a stage number to a scene name and loads that scene when the timed bar is full.
 */
#include "core/PlayLoadingBar.h"

#include <string>

#include "platform/scene/scene_manager.h"
#include "platform/services/log.h"

const char* PlayLoadingBar::stageFor(int stageno) {
    switch (stageno) {
        case 2:
            return "Stage_2";
        case 3:
            return "Stage_3";
        default:
            return "Stage_1";
    }
}

void PlayLoadingBar::onFull() {
    // A full bar comes here on every frame until the scene goes, so the flag keeps the message to
    // one line. The default stageno of 0 takes this path.
    if ((stageno < 1 || stageno > 3) && !warned_) {
        warned_ = true;
        zv::log("PlayLoadingBar: no stage " + std::to_string(stageno) + " chosen, loading Stage_1");
    }
    zv::SceneManager::current().loadScene(stageFor(stageno));
}

ZV_COMPONENT(PlayLoadingBar) {
    describeTimedBar(t, true, true);
    ZV_FIELDS(stageno);
}
