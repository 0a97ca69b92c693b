/*
 * Takes the player's speed once at start and rolls the wreck along its own forward axis, slowing
 * each frame. Two seconds later the speed is forced to 0 whatever is left.
 */
#include "traffic/demagecar.h"

#include "core/Tags.h"
#include "gameplay/playerControler.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "traffic/traffic_rules.h"

void demagecar::start() {
    playerBody = zv::find(Name::player);
    if (zv::Object* p = playerBody.get())
        if (auto* pc = p->getComponent<playerControler>()) traficSpeed = pc->speed;
    startSequence(stopAfter());
}

zv::Seq demagecar::stopAfter() {
    co_await zv::wait(2);
    traficSpeed = 0;
}

void demagecar::update() {
    zv::Object* player = playerBody.get();
    if (!player) {
        traffic::logOnce(warned_, "demagecar: no object named 'player'");
        return;
    }
    if (traficSpeed > 0) {
        // Taken off per frame whatever the frame's length: from 50, the speed reaches 0 after 20
        // frames.
        traficSpeed -= kSlowing;
        transform().translate(zv::Vec3::forward() * (traficSpeed * zv::Time::deltaTime()), zv::Space::Self);
    }
    if (transform().position().z < player->transform().position().z - kBehind) zv::destroy(&object());
}

ZV_COMPONENT(demagecar) {
    ZV_FIELDS(playerBody, traficSpeed);
}
