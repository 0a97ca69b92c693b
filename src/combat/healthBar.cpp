/*
 * Copies the tagged enemy's health into a fill image each physics step, looking the enemy up again
 * while the reference is empty.
 */
#include "combat/healthBar.h"

#include <vector>

#include "core/Tags.h"
#include "platform/physics/physics.h"
#include "platform/render/visuals.h"
#include "platform/scene/registry.h"
#include "traffic/EnemyAI.h"

void healthBar::fixedUpdate() {
    if (!Enemy) Enemy = zv::findWithTag(Tag::enemy_hehe);
    zv::Object* e = Enemy.get();
    EnemyAI* ai = e ? e->getComponent<EnemyAI>() : nullptr;
    if (!ai) return;  // not spawned yet: the bar keeps its last fill
    EnemyHealth = ai->health;
    // 100 health is a full bar, so 40 gives 0.4.
    if (zv::Image* i = hb_image.get()) i->setFillAmount(EnemyHealth / 100);
}

ZV_COMPONENT(healthBar) {
    ZV_FIELDS(Enemy, hb_image, EnemyHealth);
}
