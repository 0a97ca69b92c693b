// A fight on the stage as a player meets it: the truck driving on with both fire buttons held. The enemy
// drives one lane over; the gun mounts turn to it while it is in front and the rockets home on it.
#include <gtest/gtest.h>

#include <algorithm>

#include "combat/BarrelGunScript.h"
#include "combat/ragdollscript.h"
#include "common/game_run.h"
#include "core/SaveKeys.h"
#include "gameplay/PlayerChecks.h"
#include "platform/fx/particle_system.h"
#include "platform/physics/physics.h"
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
    EXPECT_GT(flashes, 0) << "the muzzles flash";
    EXPECT_GT(explosions, 0) << "rockets explode";
    Object* enemy = findWithTag("enemy_hehe");
    ASSERT_NE(enemy, nullptr);
    const float rideHeight = enemy->transform().position().y;
    Object* gunner = &enemy->transform().find("Gunner")->object();
    Object* torso = &gunner->transform().find("Torso")->object();
    const float torsoHigh = torso->transform().position().y;
    for (int f = 0; f < 30; ++f) {  // burning until its revival 2 s after the kill
        frames(1);
        lowestBar = std::min(lowestBar, bar->fillAmount);
    }
    // Its gunner is thrown off: his limbs are physics' now, and fall.
    EXPECT_TRUE(gunner->getComponent<ragdollscript>()->thrown());
    EXPECT_FALSE(torso->getComponent<Rigidbody>()->isKinematic);
    EXPECT_LT(torso->transform().position().y, torsoHigh - 0.2f);
    EXPECT_LE(lowestBar, 0.01f) << "the health bar shows it";
    fireWhileDown = live("Fire");
    EXPECT_GT(fireWhileDown, 0) << "a destroyed enemy burns";
    frames(150);
    EXPECT_EQ(live("Fire"), 0) << "and stops burning once revived";
    // Revived and re-placed ahead by the traffic, the enemy has its gunner back aboard.
    for (int f = 0; f < 600 && !enemy->activeInHierarchy(); ++f)
        frames(1);
    ASSERT_TRUE(enemy->activeInHierarchy());
    frames(1);
    EXPECT_NEAR(enemy->transform().position().y, rideHeight, 0.01f)
        << "it drives on its wheels, not above the road";
    EXPECT_FALSE(gunner->getComponent<ragdollscript>()->thrown());
    EXPECT_TRUE(torso->getComponent<Rigidbody>()->isKinematic);
    EXPECT_NEAR(torso->transform().localPosition().y, 0.85f, 1e-4f);
    // The held button keeps the barrels on the truck spinning, at about 40 degrees a frame.
    for (const char* path : {"player/GunL0/Barrel", "player/GunR0/Barrel"}) {
        Object* barrel = findByPath(path);
        ASSERT_NE(barrel, nullptr) << path;
        EXPECT_GT(barrel->getComponent<BarrelGunScript>()->speed, 39) << path;
    }
    hold(Control::Fire, false);
    frames(120);
    EXPECT_LT(findByPath("player/GunL0/Barrel")->getComponent<BarrelGunScript>()->speed, 1)
        << "and they run down";
}

}  // namespace

namespace {

class StageBombs : public StageFight {};

// Level 1: the enemy drops one bomb from its tail a second after it starts; a truck that drives into it
// is wrecked (it takes a life) and the bomb is gone.
TEST_F(StageBombs, TheEnemysBombLiesOnTheRoadAndWrecksATruckDrivingIntoIt) {
    start({{"selectedMode", "2"}, {"selectedLevel", "1"}});
    hold(Control::Accelerate, true);
    Object* bomb = nullptr;
    for (int f = 0; f < 60 * 8 && !bomb; ++f) {
        frames(1);
        for (Object* o : app->engine().objects())
            if (!o->destroyed() && o->activeInHierarchy() && o->name() == "Bomb" && !o->transform().parent())
                bomb = o;
    }
    ASSERT_NE(bomb, nullptr) << "dropped within 8 s";
    Object* enemy = findWithTag("enemy_hehe");
    ASSERT_NE(enemy, nullptr);
    EXPECT_LT(bomb->transform().position().z, enemy->transform().position().z) << "behind the enemy";
    EXPECT_LT(bomb->transform().position().y, 0.5f) << "on the road";
    Object* blink = &bomb->transform().find("Blink")->object();
    const Vec3 b0 = blink->transform().position();
    frames(30);
    const Vec3 b1 = blink->transform().position();
    EXPECT_GT(distance(b0, b1), 0.1f) << "its light circles it";
    EXPECT_NEAR(distance(b1, bomb->transform().position()), distance(b0, bomb->transform().position()),
                1e-3f);

    // Put it in the truck's way.
    auto* checks = findObjectOfType<PlayerChecks>();
    ASSERT_NE(checks, nullptr);
    const int lives = checks->health;
    Object* truck = find("player");
    Ref<Object> held = bomb;  // reads as missing once the crash destroys it
    bomb->transform().setPosition(truck->transform().position() + Vec3{0, 0.3f, 25});
    for (int f = 0; f < 120 && checks->health == lives; ++f)
        frames(1);
    EXPECT_EQ(checks->health, lives - 1) << "wrecked by the bomb";
    EXPECT_FALSE(held && held->activeInHierarchy()) << "the bomb is spent";
}

}  // namespace
