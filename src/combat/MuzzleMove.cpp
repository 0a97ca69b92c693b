#include "combat/MuzzleMove.h"

#include "gameplay/playerControler.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "traffic/traffic_rules.h"

// On enable, not start: pooled flashes wake again for every shot.
void MuzzleMove::onEnable() {
    pc = traffic::controllerOf(traffic::playerObject());
}

void MuzzleMove::update() {
    if (playerControler* p = pc.get())
        transform().translate(zv::Vec3::forward() * (p->speed * zv::Time::deltaTime()));
}

ZV_COMPONENT(MuzzleMove) {
    ZV_FIELDS(pc);
}
