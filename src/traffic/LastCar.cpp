/*
 * Finds the object tagged Tag::enemy_hehe and copies its EnemyAI health each frame; while the
 * reference is empty, the search repeats on every update.
 */
#include "traffic/LastCar.h"

#include "core/Tags.h"
#include "platform/scene/registry.h"
#include "traffic/EnemyAI.h"

void LastCar::start() {
    EnemyCar = zv::findWithTag(Tag::enemy_hehe);
}

void LastCar::update() {
    zv::Object* car = EnemyCar.get();
    if (!car) {
        EnemyCar = zv::findWithTag(Tag::enemy_hehe);  // until it is spawned; the last health stays
        return;
    }
    if (EnemyAI* e = car->getComponent<EnemyAI>()) health = e->health;
}

ZV_COMPONENT(LastCar) {
    ZV_FIELDS(EnemyCar, health);
}
