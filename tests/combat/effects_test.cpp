// What the fights show: muzzle flashes on every volley, sparks where a round is spent, a rocket's
// explosion where it hits and the fire of a destroyed enemy, all as live particles read headless, and
// their copies taken back into their pools.
#include <gtest/gtest.h>

#include "combat/ExplodeOnContact.h"
#include "combat/My_Shooting_bullet.h"
#include "combat/My_bullet_detection.h"
#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "platform/fx/particle_system.h"
#include "platform/store/prefs.h"

using namespace zv;

namespace {

class Effects : public test::EngineFixture {
  protected:
    // Live particles of the active copies of `templateName` (made beside the template, under its holder).
    int liveParticlesOf(const char* templateName, Vec3* where = nullptr) {
        int n = 0;
        for (Object* o : engine->objects()) {
            if (o->destroyed() || !o->activeInHierarchy() || o->name() != templateName) continue;
            auto* ps = o->getComponent<ParticleSystem>();
            if (!ps || ps->liveCount() == 0) continue;
            n += ps->liveCount();
            if (where) *where = o->transform().position();
        }
        return n;
    }
    int copiesOf(const char* name) {
        int n = 0;
        for (Object* o : engine->objects())
            n += !o->destroyed() && o->name() == name ? 1 : 0;
        return n;
    }
};

const char* kBurst = R"("looping": false, "duration": 0.05, "rate": 0, "burst": 8, "lifetime": 0.3)";

TEST_F(Effects, ARocketExplodesInParticlesWhereItHitsAndItsCopyGoesBack) {
    build(std::string(R"({"objects": [
        {"name": "Templates", "active": false, "children": [
            {"name": "Boom", "components": [{"type": "ParticleSystem", )") +
          kBurst + R"(}]}]},
        {"name": "Wall", "position": [0, 0, 10], "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]},
        {"name": "Rocket", "position": [0, 0, 0], "components": [
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
            {"type": "BoxCollider", "size": [0.3, 0.3, 1]},
            {"type": "MeshRenderer"},
            {"type": "ExplodeOnContact", "explosion": "@Templates/Boom", "explosionLife": 1},
            {"type": "ProjectileSweep"}]}]})");
    Object* rocket = find("Rocket");
    frames(1);
    EXPECT_EQ(liveParticlesOf("Boom"), 0);
    // 6 m a step: crosses the wall's face between two steps.
    for (int i = 0; i < 10 && !rocket->getComponent<ExplodeOnContact>()->exploded(); ++i) {
        rocket->transform().translate({0, 0, 6});
        frames(2);
    }
    ASSERT_TRUE(rocket->getComponent<ExplodeOnContact>()->exploded());
    Vec3 at;
    EXPECT_EQ(liveParticlesOf("Boom", &at), 8);
    EXPECT_GT(at.z, 6);  // where the rocket was when its sweep met the wall
    EXPECT_LT(at.z, 13);
    EXPECT_FALSE(rocket->getComponent<MeshRenderer>()->enabled());
    frames(30);  // the burst's 0.3 s
    EXPECT_EQ(liveParticlesOf("Boom"), 0);
    frames(40);  // past the copy's 1 s
    for (Object* o : engine->objects()) {
        if (o->name() == "Boom" && o->transform().parent() == nullptr) {
            EXPECT_FALSE(o->activeSelf());
        }
    }
}

TEST_F(Effects, ASpentRoundsSparksComeBackToItsPoolThoughTheRoundIsOff) {
    build(std::string(R"({"objects": [
        {"name": "Templates", "active": false, "children": [
            {"name": "Sparks", "components": [{"type": "ParticleSystem", )") +
          kBurst + R"(}]}]},
        {"name": "Car", "tag": "enemy", "position": [0, 0, 10], "components": [
            {"type": "Rigidbody", "useGravity": false, "constraints": 126},
            {"type": "BoxCollider", "size": [1.8, 1.3, 4.5]}]},
        {"name": "Round", "components": [
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
            {"type": "BoxCollider", "size": [0.1, 0.1, 0.4]},
            {"type": "bullet"},
            {"type": "My_bullet_detection", "simple_bullet": true},
            {"type": "ExplodeOnContact", "explosion": "@Templates/Sparks", "explosionLife": 0.4},
            {"type": "ProjectileSweep"}]}]})");
    Object* round = find("Round");
    for (int shot = 0; shot < 3; ++shot) {
        SCOPED_TRACE(shot);
        // Handed out touching the car: the contact comes in the first physics step, before the round's
        // first frame update could take its last sparks back.
        round->transform().setPosition({0, 0, 8});
        round->setActive(true);
        frames(10);
        EXPECT_FALSE(round->activeSelf()) << "spent on the car";
        EXPECT_GT(liveParticlesOf("Sparks"), 0);
        frames(40);  // past the sparks' 0.4 s while the round is off
        EXPECT_EQ(liveParticlesOf("Sparks"), 0);
    }
    EXPECT_EQ(copiesOf("Sparks"), 2) << "the template and one copy, reused for every shot";
}

TEST_F(Effects, EveryVolleyFlashesBothMuzzles) {
    Prefs::SetInt(Key::SelectedPlayerCarIndex, 0);
    Prefs::SetFloat(Key::FireRateOf0, 0.5f);
    build(std::string(R"({"objects": [
        {"name": "Templates", "active": false, "children": [{"name": "Round"}]},
        {"name": "Truck", "children": [
            {"name": "B1", "tag": "gun_bullet1", "position": [-1, 1, 2], "children": [
                {"name": "Flash", "components": [{"type": "ParticleSystem", "playOnAwake": false, )") +
          kBurst + R"(, "worldSpace": false}]}]},
            {"name": "B2", "tag": "gun_bullet2", "position": [1, 1, 2], "children": [
                {"name": "Flash", "components": [{"type": "ParticleSystem", "playOnAwake": false, )" +
          kBurst + R"(, "worldSpace": false}]}]}]},
        {"name": "Weapons", "components": [
            {"type": "My_Shooting_bullet", "bullet_template": "@Templates/Round", "Player": "@Truck",
             "muzzle": ["@Truck/B1/Flash", "@Truck/B2/Flash"]}]}]})");
    auto* guns = find("Weapons")->getComponent<My_Shooting_bullet>();
    auto* left = findByPath("Truck/B1/Flash")->getComponent<ParticleSystem>();
    auto* right = findByPath("Truck/B2/Flash")->getComponent<ParticleSystem>();
    frames(5);
    EXPECT_EQ(left->liveCount() + right->liveCount(), 0) << "nothing before the first volley";
    guns->FireIsPressed();
    frames(2);
    EXPECT_EQ(left->liveCount(), 8);
    EXPECT_EQ(right->liveCount(), 8);
    EXPECT_NEAR(left->worldPosition(0).x, -1, 0.2f) << "at its own mount";
    guns->FireIsReleased();
    frames(30);
    EXPECT_EQ(left->liveCount() + right->liveCount(), 0);
}

}  // namespace
