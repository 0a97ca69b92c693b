/*
 * Scales the step by frame time: pc_speed 10, `z` 0.5 and 0.02 s give 0.1.
 */
#include "presentation/MoveThis.h"

#include "gameplay/playerControler.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"

void MoveThis::update() {
    transform().translate({0, 0, playerControler::pc_speed * z * zv::Time::deltaTime()}, zv::Space::World);
}

ZV_COMPONENT(MoveThis) {
    ZV_FIELDS(z);
}
