/*
 * Supplies the load for a full timed bar and registers neither marker flag.
 */
#include "core/LoadingBar.h"

#include "platform/scene/scene_manager.h"

void LoadingBar::onFull() {
    zv::SceneManager::current().loadScene(1);
}

ZV_COMPONENT(LoadingBar) {
    describeTimedBar(t, false, false);
}
