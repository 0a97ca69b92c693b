/*
 * Reloads whichever scene is active when the timed bar is full.
 */
#include "core/RestartLoadingBar.h"

#include "platform/scene/scene_manager.h"

void RestartLoadingBar::onFull() {
    zv::SceneManager& s = zv::SceneManager::current();
    s.loadScene(s.activeIndex());
}

ZV_COMPONENT(RestartLoadingBar) {
    describeTimedBar(t, true, true);
}
