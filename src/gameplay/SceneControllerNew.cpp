/*
 * Reloads the active scene by its own index; the handler itself sets no time scale, volume or
 * pause flag.
 */
#include "gameplay/SceneControllerNew.h"

#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"

void SceneControllerNew::btn_restart() {
    zv::SceneManager& s = zv::SceneManager::current();
    s.loadScene(s.activeIndex());
}

ZV_COMPONENT(SceneControllerNew) {
    ZV_HANDLERS(btn_restart);
}
