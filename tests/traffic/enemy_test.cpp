// Enemy vehicles: the one spawn, ramming traffic out of the road and the 2 s recycle, the health mirror
// and the wreck that coasts to a stop.
#include <gtest/gtest.h>

#include <string>

#include "core/Tags.h"
#include "gameplay/My_Constants.h"
#include "platform/services/log.h"
#include "traffic/AI_mine.h"
#include "traffic/EnemyAI.h"
#include "traffic/EnemyPooling.h"
#include "traffic/LastCar.h"
#include "traffic/demagecar.h"
#include "traffic/traffic_rules.h"
#include "traffic_fixture.h"

using namespace zv;

class Enemies : public test::TrafficFixture {
  protected:
    // A traffic car in the middle lane and the enemy car 12 m behind it, at the chase speed of 40.
    void ram(bool withPool = true) {
        // Without the road there is no pool either, which is how the no-pool cases check that the
        // hand-back does not depend on one.
        if (withPool) buildRoad(0, -100);
        victim = car(1, 100);
        enemy = car(1, 88, "enemy_car");
        AI_mine::desired_speed = 40;
        // A car that is hit loses its enabled flag, so the loop stops on the frame of the hit and
        // later frame counts start there; the 300 frames bound a chase that never connects.
        for (rammedAt = 0; rammedAt < 300 && victim->enabled(); ++rammedAt)
            frames(1);
        ASSERT_FALSE(victim->enabled()) << "the enemy caught up with the car ahead";
    }
    // Frames until the rammed car is handed back (deactivated), at most `limit`.
    int untilRecycled(int limit = 400) {
        // The result is 0 for a car that is already inactive and the limit for one that is never
        // handed back, so a missing recycle fails the count instead of hanging the test.
        int n = 0;
        while (victim->object().activeSelf() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }
    void expectRestored() {
        Vec3 p = victim->transform().position();
        EXPECT_FALSE(victim->object().activeSelf()) << "handed back to the pool";
        EXPECT_FLOAT_EQ(p.y, 0.286f);
        EXPECT_FLOAT_EQ(p.z, 0);
        EXPECT_TRUE(victim->enabled());
        EXPECT_TRUE(victim->bodyCollider->enabled());
        // The whole mask is compared, so a freeze left out and one added both fail. Turning about
        // Y and moving along X and Z stay free for driving.
        EXPECT_EQ(victim->rigid->constraints, Freeze::PositionY | Freeze::RotationX | Freeze::RotationZ);
    }
    TrafficCar* victim = nullptr;
    TrafficCar* enemy = nullptr;
    int rammedAt = 0;
};

TEST_F(Enemies, RammingKnocksTheCarOutAndHandsItBackRestoredTwoSecondsLater) {
    // The counter is static and keeps its value from earlier tests, so only the difference is
    // compared.
    int before = My_Constants::TrafficKilledByDon;
    ram();
    EXPECT_EQ(My_Constants::TrafficKilledByDon, before + 1);
    EXPECT_FALSE(victim->bodyCollider->enabled());
    EXPECT_FALSE(victim->rigid->frozen(Freeze::PositionY)) << "free to tumble";
    auto* e = enemy->getComponent<EnemyAI>();
    EXPECT_EQ(e->enemy.get(), &victim->object());
    EXPECT_EQ(e->rb.get(), victim->rigid.get());
    EXPECT_EQ(e->bc.get(), victim->bodyCollider.get());
    EXPECT_EQ(untilRecycled(), 120) << "exactly 2 s out of the traffic";
    expectRestored();
}

struct OwnerCase {
    const char* what;
    bool pool;
    bool destroyEnemy;
};
void PrintTo(const OwnerCase& c, std::ostream* os) {
    *os << c.what;
}
class RecycleOwner : public Enemies, public ::testing::WithParamInterface<OwnerCase> {};

// The two seconds must run on without the rammer: 30 of the 120 frames pass before it goes, so 90
// must remain, neither cut short nor started again. After destroy() the enemy pointer must not be
// used; the checks that follow touch only the victim.
TEST_P(RecycleOwner, TheRecycleRunsEvenWhenTheRammerIsGoneWithinTheTwoSeconds) {
    const auto& c = GetParam();
    ram(c.pool);
    frames(30);
    if (c.destroyEnemy)
        destroy(&enemy->object());
    else
        enemy->object().setActive(false);
    EXPECT_EQ(untilRecycled(), 120 - 30) << c.what;
    expectRestored();
}

INSTANTIATE_TEST_SUITE_P(Owners, RecycleOwner,
                         ::testing::Values(OwnerCase{"enemy deactivated, pool present", true, false},
                                           OwnerCase{"enemy destroyed, pool present", true, true},
                                           OwnerCase{"enemy deactivated, no pool", false, false},
                                           OwnerCase{"enemy destroyed, no pool", false, true}));

// The two wrecks overlap: the first is due at frame 120 and the second, made at frame 60, at 180.
// So the first hand-back comes 60 frames after the second wreck. Another 20 frames lead to 140,
// the car is activated again, and 40 more reach 180, where it is handed back once more.
TEST_F(Enemies, ACarWreckedTwiceIsRestoredAndHandedBackOncePerWreck) {
    buildRoad(0, -100);
    victim = car(1, 100);
    Object* rammer = block("rammer", {0, 1, 90});
    frames(2);
    traffic::wreckAndRecycle(victim->object(), rammer->transform(), {});
    frames(60);
    traffic::wreckAndRecycle(victim->object(), rammer->transform(), {});
    EXPECT_EQ(untilRecycled(), 60);
    expectRestored();
    frames(20);
    victim->object().setActive(true);  // placed again, as the pool does
    EXPECT_EQ(untilRecycled(), 40) << "the second wreck's own 2 s";
    expectRestored();
}

TEST_F(Enemies, OnlyTrafficIsRammed) {
    buildRoad(0, -100);
    enemy = car(1, 88, "enemy_car");
    AI_mine::desired_speed = 40;
    Object* wall = block("wall", {0, 1, 100});
    // The wall has a body, so it is not passed over for lacking one, and being kinematic it is not
    // shoved away by the contact.
    wall->addComponent<Rigidbody>()->isKinematic = true;
    int before = My_Constants::TrafficKilledByDon;
    frames(120);
    EXPECT_EQ(My_Constants::TrafficKilledByDon, before);
    EXPECT_FALSE(enemy->getComponent<EnemyAI>()->enemy);
}

TEST_F(Enemies, AnEnemyBackOnTheRoadIsNoLongerFlippedAndStartsAtFullHealth) {
    buildRoad(0, -100);
    enemy = car(1, 50, "enemy_car");
    auto* e = enemy->getComponent<EnemyAI>();
    e->health = 3;
    frames(1);
    EXPECT_FLOAT_EQ(e->health, 100) << "set when it starts";
    ASSERT_TRUE(e->anim_don);
    e->anim_don->setBool(AnimFlag::flip, true);  // destroyed by the weapons
    enemy->object().setActive(false);  // the revival hands it back
    enemy->object().setActive(true);  // and the pool places it again
    // No frame runs between switching off and on, so the flag has to be cleared by that switch
    // itself, not by a later update.
    EXPECT_FALSE(e->anim_don->getBool(AnimFlag::flip));
}

// ---- the one spawn ----

class EnemySpawn : public test::TrafficFixture {
  protected:
    void SetUp() override {
        TrafficFixture::SetUp();
        buildRoad(0, -100);
        // The templates sit under an inactive parent, so they take no part in the traffic
        // themselves. First has a local z of 5, which under SpawnA at 300 puts its copy at 305 if
        // the placement is kept.
        build(R"({"objects": [
            {"name": "EnemyTemplates", "active": false, "children": [
                {"prefab": "enemy_car", "name": "First", "position": [0, 0.286, 5]},
                {"prefab": "enemy_car", "name": "Second"}]},
            {"name": "SpawnA", "position": [0, 0, 300]},
            {"name": "SpawnB", "position": [0, 0, 900]},
            {"name": "Spawner", "components": [{"type": "EnemyPooling",
                "enemies": ["@EnemyTemplates/First", "@EnemyTemplates/Second"],
                "spawnsForEnemy": ["@SpawnA", "@SpawnB"]}]}]})");
    }
    // Copies carry their template's name, so the name alone is not enough: the templates drop out
    // because their inactive parent makes them inactive in the hierarchy.
    int spawned(const char* name) {
        int n = 0;
        for (Object* o : engine->objects())
            if (!o->destroyed() && o->activeInHierarchy() && o->name() == name) ++n;
        return n;
    }
};

TEST_F(EnemySpawn, ExactlyOneEnemyOfTheFirstTemplateAtTheFirstSpawnFourSecondsIn) {
    // Frame 1 is at time 0, so 4 s falls on frame 241, the one run after this check.
    frames(240);
    EXPECT_EQ(spawned("First"), 0) << "not before 4 s";
    frames(1);
    ASSERT_EQ(spawned("First"), 1);
    frames(60 * 20);
    EXPECT_EQ(spawned("First"), 1) << "the schedule keeps running, the spawn happens once";
    EXPECT_EQ(spawned("Second"), 0);
    Object* e = findWithTag(Tag::enemy_hehe);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->transform().parent(), &find("SpawnA")->transform());
    EXPECT_TRUE(find("Spawner")->getComponent<EnemyPooling>()->flag_huh);
}

TEST_F(EnemySpawn, TheSpawnedEnemyJoinsTheTrafficPoolAndComesBackAheadWhenLeftBehind) {
    frames(241);
    Object* e = findWithTag(Tag::enemy_hehe);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->transform().position(), (Vec3{0, 0.286f, 305})) << "the template's own local placement";
    frames(60);  // the pool is animating by now
    // Leaves the enemy 50 behind the camera, a distance of -50. One frame later it must be at
    // least 49 ahead, which it can only reach by being moved, not by driving.
    camera->transform().setPosition({0, 2, e->transform().position().z + 50});
    frames(1);
    float d = e->transform().position().z - camera->transform().position().z;
    EXPECT_GE(d, 49);
    EXPECT_LT(d, 501);
}

TEST_F(EnemySpawn, NoTemplateMeansNoSpawnAndOneLine) {
    build(R"({"objects": [{"name": "Empty", "components": [{"type": "EnemyPooling"}]}]})");
    frames(60 * 10);
    EXPECT_EQ(Log::count("EnemyPooling: no enemy template or spawn point"), 1u);
}

// ---- the last enemy's health, and the coasting wreck ----

TEST_F(Enemies, LastCarMirrorsTheHomedOnEnemysHealthOnceItExists) {
    buildRoad(0, -100);
    auto roots = build(R"({"objects": [{"name": "Mirror", "components": [{"type": "LastCar"}]}]})");
    auto* last = roots[0]->getComponent<LastCar>();
    frames(10);
    EXPECT_FLOAT_EQ(last->health, 100) << "nothing to mirror yet";
    enemy = car(1, 50, "enemy_car");
    enemy->getComponent<EnemyAI>()->health = 60;
    frames(1);
    // The frame before this starts the enemy and resets its health to 100, so the 60 set earlier
    // does not last; the 40 is set after the start and is the value to be mirrored.
    enemy->getComponent<EnemyAI>()->health = 40;
    frames(1);
    EXPECT_FLOAT_EQ(last->health, 40);
    destroy(&enemy->object());
    frames(3);
    EXPECT_FLOAT_EQ(last->health, 40) << "the last health stays";
}

class Wreck : public test::EngineFixture {
  protected:
    // The player's controller is off so that its speed stays as given, since the wreck takes its
    // own starting speed from it. The returned wreck stands 5 ahead of the player.
    Object* scene(float playerSpeed) {
        build(R"({"objects": [{"name": "player", "position": [0, 0.6, 0],
            "components": [{"type": "playerControler", "enabled": false, "speed": )" +
              std::to_string(playerSpeed) + R"(}]}]})");
        return build(
            R"({"objects": [{"name": "Wreck", "position": [0, 0, 5], "components": [{"type": "demagecar"}]}]})")
            [0];
    }
};

TEST_F(Wreck, AWreckStartingAtSpeedZeroNeverMovesAndGoesOnceThePlayerIsFifteenAhead) {
    Ref<Object> w = scene(0);
    frames(30);
    EXPECT_EQ(w->transform().position(), (Vec3{0, 0, 5}));
    Object* player = find("player");
    // The lead is measured from the wreck at z 5: 19.9 gives 14.9 and the wreck stays, 20.1 gives
    // 15.1 and it goes.
    player->transform().setPosition({0, 0.6f, 19.9f});
    frames(2);
    EXPECT_TRUE(w);
    player->transform().setPosition({0, 0.6f, 20.1f});
    frames(2);
    EXPECT_FALSE(w);
}

TEST_F(Wreck, AWreckAtThePlayersSpeedSlowsByTwoAndAHalfAFrameAndStopsForGoodAfterTwoSeconds) {
    Ref<Object> w = scene(40);
    frames(2);
    auto* d = w->getComponent<demagecar>();
    EXPECT_FLOAT_EQ(d->traficSpeed, 40 - 2.5f * 2);
    frames(20);
    // 40 / 2.5 is 16 frames and 22 have passed. A value below zero is accepted here; exactly 0 is
    // required only after the next 200 frames, and the unchanged z then shows that the wreck has
    // not rolled backwards meanwhile.
    EXPECT_LE(d->traficSpeed, 0);
    float z = w->transform().position().z;
    EXPECT_GT(z, 5.5f);
    frames(200);
    EXPECT_FLOAT_EQ(d->traficSpeed, 0);
    EXPECT_FLOAT_EQ(w->transform().position().z, z);
}
