/*
 * Measures the gap to the player each frame and, through traffic::chaseOffset, turns it into a
 * speed relative to the player's. The result goes to the car's maximumSpeed and to the static
 * desired_speed, which TrafficCar::fixedUpdate reads for cars with Don set. Lane changes run
 * separately, on a repeating timer.
 */
#include "traffic/AI_mine.h"

#include "gameplay/playerControler.h"
#include "platform/object/statics.h"
#include "platform/scene/registry.h"
#include "traffic/EnemyAI.h"
#include "traffic/TrafficCar.h"
#include "traffic/traffic_rules.h"

// Runs when the car is created and again on its first active frame; the second run replaces the
// lane-change schedule of the first instead of adding another.
void AI_mine::begin() {
    player_GO = traffic::playerObject();
    player_ctrl = traffic::controllerOf(player_GO.get());
    enemy_car = getComponent<TrafficCar>();
    if (TrafficCar* car = enemy_car.get()) car->Don = true;
    if (EnemyAI* e = getComponent<EnemyAI>()) e->setEnabled(true);
    if (object().activeInHierarchy()) {
        cancelInvoke();
        invokeRepeating("changelanes", 2, 4);
    }
}

void AI_mine::awake() {
    begin();
}

void AI_mine::start() {
    begin();
}

void AI_mine::update() {
    zv::Object* player = player_GO.get();
    if (!player) {
        player_GO = traffic::playerObject();
        player_ctrl = traffic::controllerOf(player_GO.get());
        player = player_GO.get();
        if (!player) {
            traffic::logOnce(warned_, "AI_mine: no object tagged 'Player' to chase");
            return;
        }
    }
    warned_ = false;
    dist = zv::distance(transform().position(), player->transform().position());
    TrafficCar* car = enemy_car.get();
    playerControler* pc = player_ctrl.get();
    // From 80 upwards nothing is written, so the last pace stays in force; the same happens when
    // chaseOffset gives no value.
    if (!car || !pc || pc->speed >= kFullSpeed) return;
    if (auto a = traffic::chaseOffset(dist)) {
        car->maximumSpeed = pc->speed + *a;
        // With the player at 50 and an offset of 5, both speeds become 55. TrafficCar::update
        // recomputes maximumSpeed, so desired_speed is the one that drives a Don car.
        desired_speed = pc->speed + *a;
    }
}

void AI_mine::changelanes() {
    if (TrafficCar* car = enemy_car.get())
        car->ChangeLines();
    else
        begin();
}

ZV_COMPONENT(AI_mine) {
    ZV_FIELDS(dist);
    ZV_HANDLERS(changelanes);
}

ZV_STATICS(AI_mine, desired_speed)
