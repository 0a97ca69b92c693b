#include "presentation/routation.h"

#include "gameplay/playerControler.h"
#include "platform/scene/registry.h"

void routation::update() {
    zv::Object* player = zv::find("player");
    auto* pc = player ? player->getComponent<playerControler>() : nullptr;
    if (!pc || !pc->gameover) return;  // no player in the scene: nothing to react to
    float z = transform().localEulerAngles().z;
    if (z < 90) transform().rotate({0, 0, 1}, 3);
}

ZV_COMPONENT(routation) {}
