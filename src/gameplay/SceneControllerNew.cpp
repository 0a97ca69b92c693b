#include "gameplay/SceneControllerNew.h"

#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"

void SceneControllerNew::btn_restart() {
    zv::SceneManager& s = zv::SceneManager::current();
    s.loadScene(s.activeIndex());
}

ZV_COMPONENT(SceneControllerNew) {
    t.handler("btn_restart", &SceneControllerNew::btn_restart);
}
