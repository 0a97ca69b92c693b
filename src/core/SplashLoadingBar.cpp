/*
 * Logs one marker when the bar first passes 0.7 and loads the menu when it is full. Only the first
 * marker flag is used, so the second is not registered.
 */
#include "core/SplashLoadingBar.h"

#include "platform/scene/scene_manager.h"
#include "platform/services/log.h"

void SplashLoadingBar::markers() {
    if (value() > 0.7f && !ads) {
        ads = true;
        zv::log("ADs");
    }
}

void SplashLoadingBar::onFull() {
    zv::SceneManager::current().loadScene("MainMenu");
}

ZV_COMPONENT(SplashLoadingBar) {
    describeTimedBar(t, true, false);
}
