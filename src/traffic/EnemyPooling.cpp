#include "traffic/EnemyPooling.h"

#include "platform/scene/registry.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPooling.h"
#include "traffic/traffic_rules.h"

void EnemyPooling::start() {
    invokeRepeating("RespawnEnemy", 4, 2);
}

void EnemyPooling::RespawnEnemy() {
    if (flag_huh) return;
    zv::Object* tmpl = enemies.empty() ? nullptr : enemies[0].get();
    zv::Object* spawn = spawnsForEnemy.empty() ? nullptr : spawnsForEnemy[0].get();
    if (!tmpl || !spawn) {
        traffic::logOnce(warned_, "EnemyPooling: no enemy template or spawn point");
        return;
    }
    zv::Object* enemy = zv::instantiate(*tmpl, &spawn->transform());
    enemy->transform().setLocalPosition(tmpl->transform().localPosition());
    enemy->transform().setLocalRotation(tmpl->transform().localRotation());
    flag_huh = true;
    // It joins the traffic pool, so that once it falls behind, runs off or is revived (deactivated) it is
    // placed again ahead of the player like any traffic car, instead of being lost for the run.
    if (TrafficCar* car = enemy->getComponent<TrafficCar>())
        if (TrafficPooling* pool = TrafficPooling::Instance()) pool->adopt(*car);
}

ZV_COMPONENT(EnemyPooling) {
    ZV_FIELDS(enemies, spawnsForEnemy, flag_huh);
    ZV_HANDLERS(RespawnEnemy);
}
