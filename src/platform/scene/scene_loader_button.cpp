/*
 * Queues the scene named in the component's field with the current SceneManager when its handler
 * runs.
 */
#include "platform/scene/scene_loader_button.h"

#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"

namespace zv {

void SceneLoader::Load() {
    SceneManager::current().loadScene(scene);
}

ZV_COMPONENT(SceneLoader) {
    ZV_FIELDS(scene);
    ZV_HANDLERS(Load);
}

}  // namespace zv
