/*
 * Measures the world-space gap to the player once in start and reapplies it in lateUpdate, so the
 * object follows the player's position but not its rotation.
 */
#include "presentation/fallowPlayer.h"

#include "platform/scene/registry.h"

void fallowPlayer::start() {
    zv::Object* p = player.get();
    if (!p) return;
    offset = transform().position() - p->transform().position();
    pc = p->getComponent<playerControler>();
}

void fallowPlayer::lateUpdate() {
    if (zv::Object* p = player.get()) transform().setPosition(p->transform().position() + offset);
}

ZV_COMPONENT(fallowPlayer) {
    ZV_FIELDS(player, pc, offset);
}
