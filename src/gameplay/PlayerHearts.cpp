/*
 * Mirrors the player's lives onto three icons. They are all shown at first; 0.2 s later the
 * sequence looks up the tagged player and opens the gate that lets update copy its health each
 * frame.
 */
#include "gameplay/PlayerHearts.h"

#include "core/Tags.h"
#include "gameplay/PlayerChecks.h"
#include "platform/scene/registry.h"

void PlayerHearts::start() {
    zv::setActive(h1, true);
    zv::setActive(h2, true);
    zv::setActive(h3, true);
    startSequence(hehe());
}

zv::Seq PlayerHearts::hehe() {
    co_await zv::wait(0.2f);
    Player = zv::findWithTag(Tag::Player_rcc);
    chalja = true;
}

void PlayerHearts::update() {
    if (!chalja) return;
    zv::Object* p = Player.get();
    PlayerChecks* checks = p ? p->getComponent<PlayerChecks>() : nullptr;
    // With no player, or one without PlayerChecks, the icons keep their last state.
    if (!checks) return;
    Health_int_for_hearts = checks->health;
    int h = Health_int_for_hearts;
    // Three lives show three hearts; any other count (0, or free ride's 10000) shows none.
    zv::setActive(h1, h >= 1 && h <= 3);
    zv::setActive(h2, h >= 2 && h <= 3);
    zv::setActive(h3, h == 3);
}

ZV_COMPONENT(PlayerHearts) {
    ZV_FIELDS(h1, h2, h3);
}
