// Projectile hits: health taken per hit, the destruction counted once, the fires and the 2 s revival,
// and the swept contact of a projectile that crosses a car in one physics step.
#include <gtest/gtest.h>

#include <string>

#include "combat/FireChecker.h"
#include "combat/My_bullet_detection.h"
#include "combat/bullet.h"
#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "gameplay/My_Constants.h"
#include "platform/services/log.h"
#include "platform/store/prefs.h"
#include "traffic/EnemyAI.h"

using namespace zv;

class Hits : public test::EngineFixture {
  protected:
    // An enemy on its wheels at the origin (1.8 m wide), a fire checker and one projectile, with "DamageOf0"
    // = damage (negative: absent).
    void arena(int damage) {
        if (damage >= 0) Prefs::SetInt(Key::DamageOf0, damage);
        build(R"({"objects": [
            {"name": "Enemy", "tag": "enemy_hehe", "position": [0, 0.286, 0], "components": [
                {"type": "Rigidbody", "isKinematic": false, "useGravity": false},
                {"type": "BoxCollider", "size": [1.8, 1.3, 4.5]},
                {"type": "Animator"},
                {"type": "EnemyAI", "anim_don": "@Enemy"}]},
            {"name": "Fires", "components": [{"type": "FireChecker", "fire": "@Fires/Fire"}],
             "children": [{"name": "Fire", "active": false}]},
            {"name": "Shot", "position": [0, 0, -30], "components": [{"type": "My_bullet_detection"}]}]})");
        enemy = find("Enemy");
        ai = enemy->getComponent<EnemyAI>();
        shot = find("Shot")->getComponent<My_bullet_detection>();
        fire = &find("Fires")->transform().find("Fire")->object();
        frames(1);  // the enemy's start sets its health
    }
    void hit() {
        Collision c;
        c.object = enemy;
        shot->onCollisionEnter(c);
        frames(1);
    }
    int kills() { return Prefs::GetInt(Key::Enemies_killed_by_Player); }

    Object* enemy = nullptr;
    EnemyAI* ai = nullptr;
    My_bullet_detection* shot = nullptr;
    Object* fire = nullptr;
};

TEST_F(Hits, DamageFortyTakesAHundredToMinusTwentyInThreeHitsAndTheKillCountsOnce) {
    arena(40);
    for (float expected : {60.0f, 20.0f, -20.0f}) {
        hit();
        EXPECT_FLOAT_EQ(ai->health, expected);
    }
    EXPECT_EQ(My_Constants::enemiesKilled, 3);
    EXPECT_EQ(kills(), 1) << "the frame after the hit that drove it below 0";
    EXPECT_TRUE(My_bullet_detection::Fire_destroyed);
    EXPECT_TRUE(enemy->getComponent<Rigidbody>()->isKinematic);
    frames(60);
    EXPECT_EQ(kills(), 1) << "one destruction, one count";
    EXPECT_TRUE(fire->activeSelf()) << "the fires burn while it waits for its revival";
    EXPECT_EQ(FireChecker::enemies_killed, 1);
    EXPECT_TRUE(Log::contains("hehe 2 called"));
}

TEST_F(Hits, DamageFiftyLeavesExactlyZeroAfterTwoAndTheThirdHitDestroys) {
    arena(50);
    hit();
    hit();
    EXPECT_FLOAT_EQ(ai->health, 0);
    frames(5);
    EXPECT_EQ(kills(), 0) << "0 is not below 0";
    EXPECT_FALSE(My_bullet_detection::Fire_destroyed);
    hit();
    EXPECT_EQ(kills(), 1);
    EXPECT_TRUE(My_bullet_detection::Fire_destroyed);
    EXPECT_TRUE(enemy->getComponent<Animator>()->getBool("flip"));
    EXPECT_FLOAT_EQ(ai->health, 0) << "the destroying hit takes nothing more";
}

TEST_F(Hits, WithoutDamageOf0TheHitsCountButNeverDestroy) {
    arena(-1);
    for (int i = 0; i < 6; ++i)
        hit();
    EXPECT_FLOAT_EQ(ai->health, 100);
    EXPECT_EQ(My_Constants::enemiesKilled, 6);
    EXPECT_EQ(kills(), 0);
    EXPECT_FALSE(Prefs::HasKey(Key::DamageOf0.name)) << "a projectile reads the key, it never seeds it";
}

// The projectile is taken back (deactivated) or destroyed right after the kill: the revival must still
// run, or the enemy stays wrecked and every fire in the scene burns for the rest of the run.
TEST_F(Hits, TheRevivalRunsTwoSecondsLaterWhateverBecomesOfTheProjectile) {
    for (int gone = 0; gone < 3; ++gone) {
        SCOPED_TRACE(gone);
        TearDown();
        SetUp();
        arena(40);
        for (int i = 0; i < 3; ++i)
            hit();
        ASSERT_TRUE(My_bullet_detection::Fire_destroyed);
        if (gone == 1) shot->object().setActive(false);
        if (gone == 2) destroy(&shot->object());
        int n = 0;
        while (enemy->activeSelf() && n < 300) {
            frames(1);
            ++n;
        }
        EXPECT_NEAR(n, 120, 2) << "2 s after the kill";
        EXPECT_FALSE(enemy->activeSelf());
        EXPECT_FLOAT_EQ(ai->health, 100);
        EXPECT_FLOAT_EQ(enemy->transform().position().y, 0.286f) << "back on its wheels, not above the road";
        EXPECT_FALSE(enemy->getComponent<Rigidbody>()->isKinematic);
        EXPECT_FALSE(My_bullet_detection::Fire_destroyed);
        frames(1);
        EXPECT_FALSE(fire->activeSelf());
        EXPECT_TRUE(Log::contains("called set active falseeeee"));
    }
}

// At 300 units/s a projectile moves 6 m a physics step: more than three times the car's width.
TEST_F(Hits, AProjectileCrossingACarInOneStepHitsIt) {
    struct Case {
        float speed;
        float startX;
    };
    for (Case c : {Case{300, -20.3f}, Case{300, -21.7f}, Case{120, -20.1f}, Case{200, -9.5f}}) {
        SCOPED_TRACE(c.speed);
        TearDown();
        SetUp();
        Prefs::SetInt(Key::DamageOf0, 40);
        build(R"({"objects": [
            {"name": "Enemy", "tag": "enemy_hehe", "components": [
                {"type": "Rigidbody", "isKinematic": true},
                {"type": "BoxCollider", "size": [1.8, 1.3, 4.5]},
                {"type": "EnemyAI"}]},
            {"name": "Shot", "position": [)" +
              std::to_string(c.startX) + R"(, 0.2, 0], "rotation": [0, 90, 0],
             "components": [
                {"type": "Rigidbody", "isKinematic": true},
                {"type": "BoxCollider", "size": [0.1, 0.1, 0.4]},
                {"type": "bullet"}, {"type": "My_bullet_detection"}, {"type": "ProjectileSweep"}]}]})");
        Object* shotObj = find("Shot");
        shotObj->getComponent<bullet>()->speedblut = c.speed;
        frames(30);
        EXPECT_FLOAT_EQ(find("Enemy")->getComponent<EnemyAI>()->health, 60) << "one hit, counted once";
        EXPECT_EQ(My_Constants::enemiesKilled, 1);
    }
}

// A round logs the sound switch it read, by name, and is silent when the switch is off.
TEST_F(Hits, ARoundLogsTheSoundSwitchItReadAndIsSilentWhenItIsOff) {
    struct Case {
        int stored;
        const char* line;
        bool muted;
    };
    for (Case c : {Case{0, "bullet: sound switch \"game_sount\" is 0", true},
                   Case{1, "bullet: sound switch \"game_sount\" is 1", false},
                   Case{7, "bullet: sound switch \"game_sount\" is 7", false}}) {
        SCOPED_TRACE(c.stored);
        TearDown();
        SetUp();
        Prefs::SetInt(Key::game_sount, c.stored);
        build(
            R"({"objects": [{"name": "Round", "components": [{"type": "AudioSource"}, {"type": "bullet"}]}]})");
        frames(1);
        EXPECT_EQ(Log::count(c.line), 1u);
        EXPECT_EQ(Log::count(std::to_string(c.stored)), 0u) << "no bare number in the log";
        EXPECT_EQ(find("Round")->getComponent<AudioSource>()->mute, c.muted);
    }
}
