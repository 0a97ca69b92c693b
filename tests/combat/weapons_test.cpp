// The player's weapons and the enemy's gun: presses through the reload, presses inside one frame, the
// per-vehicle tuning, vehicle 3's guns, the bombs by level and the homing range.
#include <gtest/gtest.h>

#include <string>

#include "combat/Bomb_throw.h"
#include "combat/Donshoot.h"
#include "combat/HomingMissile.h"
#include "combat/My_Shooting.h"
#include "combat/My_Shooting_bullet.h"
#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "platform/store/prefs.h"
#include "platform/ui/widgets.h"

using namespace zv;

// Builds small scenes from JSON, steps them frame by frame and reads the weapons' fired flags and
// the live counts of their pools. Stored settings such as the vehicle, a reload time or the career
// level go into Prefs before the scene is built, so the components find them when they start.
// Tests that loop over cases call TearDown() and SetUp() themselves, so that no case inherits the
// scene of the one before. Expected counts follow from 60 frames a second, except in the homing
// test, which sets its own frame length.
class Weapons : public test::EngineFixture {
  protected:
    // The enemy car's gun with a plain round template; returns the car.
    Object* enemyGun() {
        // The template hangs under an inactive parent, so it is not active in the scene itself;
        // only the copies made from it are.
        build(R"({"objects": [
            {"name": "Templates", "active": false, "children": [{"name": "Round"}]},
            {"name": "Enemy", "children": [{"name": "Muzzle", "position": [0, 1, -2]}],
             "components": [{"type": "Donshoot", "bullet_template": "@Templates/Round", "gun": "@Enemy/Muzzle"}]}]})");
        return find("Enemy");
    }
    // A vehicle with both weapons, their buttons bound by pointer down and up, and plain templates.
    void armed(int vehicle) {
        Prefs::SetInt(Key::SelectedPlayerCarIndex, vehicle);
        // "Rocket" names both the projectile template and the button, and the tests look the name
        // up for the button. The scene's FireRate of 0.1 holds only for a vehicle without its own
        // key: vehicle 1 replaces it, vehicle 3 keeps it.
        build(R"({"objects": [
            {"name": "Templates", "active": false, "children": [{"name": "Rocket"}, {"name": "Round"}]},
            {"name": "Truck", "children": [
                {"name": "G", "tag": "gun", "position": [0, 1, 2]},
                {"name": "B1", "tag": "gun_bullet1", "position": [-1, 1, 2]},
                {"name": "B2", "tag": "gun_bullet2", "position": [1, 1, 2]},
                {"name": "V3L", "position": [-1.2, 1, 3]}, {"name": "V3R", "position": [1.2, 1, 3]}]},
            {"name": "Weapons", "components": [
                {"type": "AudioSource"},
                {"type": "My_Shooting", "bullet_template": "@Templates/Rocket", "Player": "@Truck",
                 "b": "@Rocket", "RocketLoadingBar": "@Bar"},
                {"type": "My_Shooting_bullet", "bullet_template": "@Templates/Round", "Player": "@Truck",
                 "gun7": "@Truck/V3L", "gun8": "@Truck/V3R", "FireRate": 0.1}]},
            {"name": "Bar", "components": [{"type": "Image"}]},
            {"name": "Rocket", "components": [{"type": "Button",
                "onDown": ["@Weapons My_Shooting.FireIsPressed"], "onUp": ["@Weapons My_Shooting.FireIsReleased"]}]},
            {"name": "Fire", "components": [{"type": "Button",
                "onDown": ["@Weapons My_Shooting_bullet.FireIsPressed"],
                "onUp": ["@Weapons My_Shooting_bullet.FireIsReleased"]}]}]})");
        // No frame has run yet, so a test can still press a button before the first one; a test
        // that checks the tuning steps a frame first.
        launcher = find("Weapons")->getComponent<My_Shooting>();
        guns = find("Weapons")->getComponent<My_Shooting_bullet>();
    }
    My_Shooting* launcher = nullptr;
    My_Shooting_bullet* guns = nullptr;
};

TEST_F(Weapons, FirstRunTuningIsWrittenForTheChosenVehicleOnly) {
    armed(1);
    frames(1);
    EXPECT_EQ(Prefs::GetInt(Key::ReloadOf1), Key::ReloadOf1.firstRun);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(Key::FireRateOf1), Key::FireRateOf1.firstRun);
    EXPECT_EQ(Prefs::GetInt(Key::DamageOf1), Key::DamageOf1.firstRun);
    EXPECT_FALSE(Prefs::HasKey(Key::ReloadOf0));
    EXPECT_FLOAT_EQ(launcher->ReloadRate, Key::ReloadOf1.firstRun);
    EXPECT_FLOAT_EQ(guns->FireRate, Key::FireRateOf1.firstRun);
    EXPECT_GT(Key::ReloadOf1.firstRun, 0);
    // 0.02 s is the length of one physics step.
    EXPECT_GT(Key::FireRateOf1.firstRun, 0.02f) << "slower than one volley a step";
    EXPECT_GT(Key::DamageOf1.firstRun, 0);
}

TEST_F(Weapons, AHeldPressFiresAgainOnTheFirstFrameAfterTheReload) {
    Prefs::SetInt(Key::ReloadOf0, 1);
    armed(0);
    find("Rocket")->getComponent<Button>()->pointerDown();
    int shots = 0, checked = 0;
    bool wasFired = false;
    // 240 frames are 4 s, and a shot comes every 1.1 s: at about 0, 1.1, 2.2 and 3.3 s, with the
    // next due only at 4.4 s. That makes four shots with three completed reloads between them.
    for (int f = 0; f < 240; ++f) {
        frames(1);
        if (launcher->fired && !wasFired) ++shots;
        if (!launcher->fired) {
            // This extra frame is added to f below, so the run still totals 240 frames. The shot
            // it brings is counted here, and wasFired then becomes true, which stops the next pass
            // from counting it again.
            frames(1);
            EXPECT_TRUE(launcher->fired) << "frame " << f << ": the held press waits for nothing";
            ++shots;
            ++checked;
            ++f;
        }
        wasFired = launcher->fired;
    }
    EXPECT_EQ(shots, 4) << "one at once, then one every 0.1 + 1 s";
    EXPECT_EQ(checked, 3);
    EXPECT_EQ(launcher->rockets.live(), 4);
    // The last shot, at about 3.3 s, is still reloading at 4 s. The button being disabled
    // meanwhile must not drop the held press.
    EXPECT_FALSE(find("Rocket")->getComponent<Button>()->interactable) << "reloading";
}

TEST_F(Weapons, APressAndReleaseInsideOneFrameFiresNothing) {
    armed(0);
    frames(1);
    for (const char* b : {"Rocket", "Fire"})
        find(b)->getComponent<Button>()->press();
    frames(30);
    EXPECT_FALSE(launcher->fired);
    EXPECT_FALSE(guns->fired);
    EXPECT_EQ(launcher->rockets.live(), 0);
    EXPECT_EQ(guns->bullets.live(), 0);
}

// Vehicle 3 has no weapon keys: its guns keep their scene cool-down and fire from their own mounts; a
// vehicle index without mounts still cools down instead of locking the guns for the run.
TEST_F(Weapons, GunsWithoutKeysOrMountsKeepCoolingDown) {
    struct Case {
        int vehicle;
        int bulletsPerVolley;
    };
    // Vehicle 3 has the two mounts bound as gun7 and gun8, hence two rounds a volley. Vehicle 7
    // has none, so it fires no rounds, yet its fired flag must keep cycling.
    for (Case c : {Case{3, 2}, Case{7, 0}}) {
        SCOPED_TRACE(c.vehicle);
        TearDown();
        SetUp();
        armed(c.vehicle);
        frames(1);
        EXPECT_FLOAT_EQ(guns->FireRate, 0.1f);
        // The scene sets no ReloadRate, so 8 is the component's own default, left alone because no
        // key replaces it.
        EXPECT_FLOAT_EQ(launcher->ReloadRate, 8);
        // Called directly and never released, so the trigger counts as held for the whole second.
        guns->FireIsPressed();
        int volleys = 0;
        for (int f = 0; f < 60; ++f) {
            bool before = guns->fired;
            frames(1);
            if (guns->fired && !before) ++volleys;
        }
        // If the cool-down takes 6 frames and the next volley one more, a cycle is 7 frames, and
        // 60 frames hold 8 full cycles.
        EXPECT_GE(volleys, 8) << "a volley every 0.1 s for 1 s";
        EXPECT_EQ(guns->bullets.live(), volleys * c.bulletsPerVolley);
    }
}

TEST_F(Weapons, TheEnemyGunFiresEveryReloadWhileActiveAndIsReadyWhenBack) {
    Object* enemy = enemyGun();
    Donshoot* d = enemy->getComponent<Donshoot>();
    frames(60 * 7);
    // The round fired at 0 s expired at 4 s, so at 7 s those from 3 and 6 s remain.
    EXPECT_EQ(d->bullets.live(), 2) << "at 0, 3 and 6 s, each alive 4 s";
    // One second into the reload that began at 6 s, so switching off here interrupts it.
    enemy->setActive(false);
    frames(30);
    enemy->setActive(true);
    frames(1);
    EXPECT_TRUE(d->fired) << "a gun deactivated mid-reload fires when it comes back";
}

// Each time the car is placed again the gun fires at once, far more often than its reload: a round spent on
// a hit (switched off) is back in the pool at once, so the three copies made at the start do.
TEST_F(Weapons, TheEnemyGunReusesSpentRoundsBeforeTheirTimeIsUp) {
    Object* enemy = enemyGun();
    Donshoot* d = enemy->getComponent<Donshoot>();
    frames(1);
    ASSERT_EQ(d->bullets.size(), 3);
    for (int shot = 0; shot < 8; ++shot) {
        Object* round = find("Round");
        ASSERT_NE(round, nullptr) << "shot " << shot;
        round->setActive(false);  // spent on a hit
        enemy->setActive(false);
        frames(1);
        enemy->setActive(true);
        frames(1);
        EXPECT_TRUE(d->fired) << "shot " << shot;
    }
    // One round at the start and eight in the loop leave within 17 frames, about 0.3 s, while a
    // round lives 4 s. Returning rounds on time alone would have needed more than three copies.
    EXPECT_EQ(d->bullets.size(), 3) << "8 shots inside a quarter of a round's time made new copies";
}

// The cases test the edges of each band: 20 s for levels 2 to 4, 15 s for 5 to 7, 10 s for 8 and
// 9, and 5 s for 10. Levels 0 and 1 give 0, which means no repeat, and a level outside 0 to 10
// keeps the scene's own interval, as 11 keeps 7 and -1 keeps 3.
TEST(BombIntervals, ByCareerLevel) {
    struct Case {
        int level, scene, expected;
    };
    for (Case c :
         {Case{0, 7, 0}, Case{1, 7, 0}, Case{2, 7, 20}, Case{4, 7, 20}, Case{5, 7, 15}, Case{7, 7, 15},
          Case{8, 7, 10}, Case{9, 7, 10}, Case{10, 7, 5}, Case{11, 7, 7}, Case{-1, 3, 3}})
        EXPECT_EQ(Bomb_throw::intervalFor(c.level, c.scene), c.expected) << "level " << c.level;
}

class Bombs : public test::EngineFixture {};

TEST_F(Bombs, OneBombAtLevelOneABombEveryFiveSecondsAtLevelTen) {
    for (auto [level, bombs] : {std::pair{1, 1}, std::pair{10, 3}}) {
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        Prefs::SetInt(Key::selectedLevel, level);
        build(R"({"objects": [
            {"name": "Templates", "active": false, "children": [{"name": "Bomb"}]},
            {"name": "Dropper", "position": [0, 5, 0], "components": [{"type": "Bomb_throw", "bomb": "@Templates/Bomb"}]}]})");
        Bomb_throw* b = find("Dropper")->getComponent<Bomb_throw>();
        // 55 frames are about 0.92 s, just short of the first drop. The 660 that follow end at
        // about 11.9 s, after the third drop at 11 s and well before a fourth at 16 s.
        frames(55);
        EXPECT_EQ(b->bombs.live(), 0) << "the first bomb comes 1 s after the start";
        frames(60 * 11);
        EXPECT_EQ(b->bombs.live(), bombs) << "at 1, 6 and 11 s";
    }
}

class Homing : public test::EngineFixture {};

TEST_F(Homing, SteersOnlyBelowSeventyUnits) {
    // The limit itself does not steer: 69.5 turns the missile, exactly 70 does not.
    for (auto [gap, steers] : {std::pair{69.5f, true}, std::pair{70.0f, false}, std::pair{120.0f, false}}) {
        SCOPED_TRACE(gap);
        TearDown();
        SetUp();
        build(R"({"objects": [
            {"name": "Target", "tag": "enemy_hehe", "position": [)" +
              std::to_string(gap) + R"(, 0, 0]},
            {"name": "Missile", "components": [
                {"type": "Rigidbody", "useGravity": false},
                {"type": "HomingMissile", "rocketRigidbody": "@Missile", "turn": 5, "speed": 60, "vz": 50}]}]})");
        Object* m = find("Missile");
        // The frame is as long as a physics step, so exactly one step runs. The target lies 90
        // degrees to the side, so the turn is cut to the 5 degrees allowed.
        frames(1, 0.02);  // one physics step
        float turned = zv::angle(Quat::identity(), m->transform().rotation());
        if (steers) {
            EXPECT_NEAR(turned, 5, 0.01f) << "5 degrees a step toward the target";
        } else {
            EXPECT_NEAR(turned, 0, 1e-4f);
            // One step at vz covers 50 * 0.02 = 1 unit; moving at speed instead would give 1.2.
            EXPECT_NEAR(m->transform().position().z, 50 * 0.02f, 1e-4f) << "cruising on its own axes";
        }
    }
}
