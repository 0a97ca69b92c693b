// A fight on the stage as a player meets it: the truck driving on with both fire buttons held. The enemy
// drives one lane over; the gun mounts turn to it while it is in front and the rockets home on it.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/game_run.h"
#include "core/SaveKeys.h"
#include "platform/fx/particle_system.h"
#include "platform/store/prefs.h"
#include "platform/ui/widgets.h"
#include "traffic/EnemyAI.h"

using namespace zv;

namespace {

class StageFight : public test::GameRun {
  protected:
    // Live particles of the active objects of this name.
    int live(const char* name) {
        int n = 0;
        for (Object* o : app->engine().objects()) {
            if (o->destroyed() || !o->activeInHierarchy() || o->name() != name) continue;
            if (auto* ps = o->getComponent<ParticleSystem>()) n += ps->liveCount();
        }
        return n;
    }
};

TEST_F(StageFight, BothTriggersHeldDestroyTheEnemyWithFlashesExplosionsAndItsFire) {
    start({{"selectedMode", "2"}, {"selectedLevel", "1"}});
    hold(Control::Accelerate, true);
    hold(Control::Fire, true);
    hold(Control::Rocket, true);
    Image* bar = nullptr;
    if (Object* o = findByPath("Canvas/EnemyHealth")) bar = o->getComponent<Image>();
    ASSERT_NE(bar, nullptr);
    float lowestHealth = 100, lowestBar = 1;
    int flashes = 0, explosions = 0, fireWhileDown = 0;
    for (int f = 0; f < 60 * 20 && Prefs::GetInt(Key::Enemies_killed_by_Player) == 0; ++f) {
        frames(1);
        flashes = std::max(flashes, live("Flash"));
        explosions = std::max(explosions, live("Explosion"));
        if (Object* e = findWithTag("enemy_hehe"))
            if (auto* ai = e->getComponent<EnemyAI>()) lowestHealth = std::min(lowestHealth, ai->health);
        lowestBar = std::min(lowestBar, bar->fillAmount);
    }
    // Every projectile that finds it destroyed counts it: one kill can count more than once.
    EXPECT_GE(Prefs::GetInt(Key::Enemies_killed_by_Player), 1) << "within 20 s of driving";
    EXPECT_LE(lowestHealth, 0);
    EXPECT_LE(lowestBar, 0.01f) << "the health bar shows it";
    EXPECT_GT(flashes, 0) << "the muzzles flash";
    EXPECT_GT(explosions, 0) << "rockets explode";
    frames(30);  // burning until its revival 2 s after the kill
    fireWhileDown = live("Fire");
    EXPECT_GT(fireWhileDown, 0) << "a destroyed enemy burns";
    frames(150);
    EXPECT_EQ(live("Fire"), 0) << "and stops burning once revived";
}

}  // namespace
