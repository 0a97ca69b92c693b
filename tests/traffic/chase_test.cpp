// The chase car's pacing and lane-change tick, and the road-edge barriers that push it back.
#include <gtest/gtest.h>

#include <string>

#include "core/Tags.h"
#include "traffic/AI_mine.h"
#include "traffic/BarrierCollisionProtector.h"
#include "traffic/EnemyAI.h"
#include "traffic/PlayerBarrierCollisionProtector.h"
#include "traffic_fixture.h"

using namespace zv;

namespace {
// The player's vehicle as the chase needs it: a controller (held still) and its sensor tagged "Player".
const char* kPlayer = R"({"objects": [{"name": "player", "tag": "Player_rcc", "position": [0, 0.286, 0],
    "components": [{"type": "playerControler", "enabled": false}],
    "children": [{"name": "Sensor", "tag": "Player", "components": [{"type": "BoxCollider", "isTrigger": true,
                                                                      "size": [1.5, 2, 5.4]}]}]}]})";
}  // namespace

class Chase : public test::TrafficFixture {
  protected:
    void SetUp() override {
        TrafficFixture::SetUp();
        buildRoad(0);
        player = build(kPlayer)[0];
        pc = player->getComponent<playerControler>();
    }
    // The chase car `dist` ahead of the player; its driver is held still so the distance stays exact.
    TrafficCar* chaseCar(float dist) {
        TrafficCar* c = car(1, dist, "chase_car");
        c->setEnabled(false);
        ai = c->getComponent<AI_mine>();
        return c;
    }
    Object* player = nullptr;
    playerControler* pc = nullptr;
    AI_mine* ai = nullptr;
};

TEST_F(Chase, TheChaseControllerFindsThePlayerAndSetsItsCarsChaseFlag) {
    TrafficCar* c = chaseCar(100);
    EXPECT_TRUE(c->Don);
    EXPECT_EQ(ai->player_GO.get(), &player->transform().find("Sensor")->object());
    EXPECT_EQ(ai->player_ctrl.get(), pc) << "the controller is found above the tagged sensor";
    EXPECT_TRUE(c->getComponent<EnemyAI>()->enabled());
}

struct PaceCase {
    float dist, speed;
    float expected;  // the chase speed; kUnchanged where the pace is left alone
};
constexpr float kUnchanged = 777;
class Pacing : public Chase, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(Pacing, TheChaseSpeedIsThePlayersPlusTheBandsOffset) {
    const auto& c = GetParam();
    TrafficCar* car = chaseCar(c.dist);
    pc->speed = c.speed;
    AI_mine::desired_speed = kUnchanged;
    car->maximumSpeed = kUnchanged;
    frames(1);
    EXPECT_FLOAT_EQ(ai->dist, c.dist);
    EXPECT_FLOAT_EQ(AI_mine::desired_speed, c.expected) << c.dist << " m at " << c.speed;
    EXPECT_FLOAT_EQ(car->maximumSpeed, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Bands, Pacing,
                         ::testing::Values(PaceCase{5, 40, 90}, PaceCase{10, 40, 90},
                                           PaceCase{10.5f, 40, kUnchanged}, PaceCase{30, 40, kUnchanged},
                                           PaceCase{30.5f, 40, 50}, PaceCase{60, 40, 50},
                                           PaceCase{60.5f, 40, 42}, PaceCase{80, 40, 42},
                                           PaceCase{80.5f, 40, 35}, PaceCase{200, 40, 35},
                                           PaceCase{200.5f, 40, 32}, PaceCase{300, 40, 32},
                                           PaceCase{300.5f, 40, 30}, PaceCase{100, 79.5f, 74.5f},
                                           PaceCase{100, 80, kUnchanged}, PaceCase{5, 120, kUnchanged}));

TEST_F(Chase, TheChaseCarDrivesAtTheChaseSpeed) {
    TrafficCar* c = chaseCar(100);
    c->setEnabled(true);
    pc->speed = 40;
    frames(3);
    EXPECT_FLOAT_EQ(c->desiredSpeed, 35) << "100 m off: 5 below the player";
}

TEST_F(Chase, TheLaneChangeTickComesTwoSecondsAfterTheStartThenEveryFourAndDoesNotPileUp) {
    TrafficCar* c = chaseCar(100);
    c->object().setActive(false);  // made at 0 like a pool's copy, then first active at 1 s
    frames(60);
    c->object().setActive(true);
    auto asked = [&] { return c->changingLines != TrafficCar::ChangingLines::Straight; };
    std::vector<int> ticks;
    for (int f = 60; f < 60 + 12 * 60; ++f) {
        c->changingLines = TrafficCar::ChangingLines::Straight;
        frames(1);
        if (asked()) ticks.push_back(f);
    }
    ASSERT_EQ(ticks.size(), 3u) << "one schedule only";
    EXPECT_EQ(ticks[0], 60 + 2 * 60) << "2 s after its first active frame, not after its creation";
    EXPECT_EQ(ticks[1] - ticks[0], 4 * 60);
    EXPECT_EQ(ticks[2] - ticks[1], 4 * 60);
}

TEST_F(Chase, WithoutATrafficCarTheTickRunsTheStartStepAgain) {
    auto roots = build(R"({"objects": [{"name": "Bare", "position": [0, 0.286, 50],
        "components": [{"type": "AI_mine"}, {"type": "EnemyAI", "enabled": false}]}]})");
    auto* e = roots[0]->getComponent<EnemyAI>();
    EXPECT_TRUE(e->enabled());
    e->setEnabled(false);
    pc->speed = 40;
    frames(60 + 2 * 60 + 1);
    EXPECT_TRUE(e->enabled()) << "the tick ran the start step again";
    EXPECT_FLOAT_EQ(AI_mine::desired_speed, 0) << "a chase car without a driver is not paced";
}

// ---- barriers ----

class Barriers : public test::TrafficFixture {
  protected:
    // A barrier volume along the right edge, 1 m wide from x 4.6.
    Object* barrier(const char* type) {
        auto roots = build(std::string(R"({"objects": [{"name": "Barrier", "position": [5.1, 1, 100],
            "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 3, 200]},
                           {"type": ")") +
                           type + R"(", "collisionSide": 1}]}]})");
        return roots[0];
    }
    TrafficCar* chaseCar(float z) {
        TrafficCar* c = car(2, z, "chase_car");
        c->getComponent<AI_mine>()->setEnabled(false);
        return c;
    }
};

TEST_F(Barriers, TheBarrierStopsTheChaseCarsSlideAndSpinAndAsksItToChangeLane) {
    buildRoad(0);
    Object* b = barrier("BarrierCollisionProtector");
    auto* prot = b->getComponent<BarrierCollisionProtector>();
    TrafficCar* c = chaseCar(100);
    c->setEnabled(false);  // no driver's steering in the way of the push
    frames(2);
    c->transform().setPosition({4.0f, 0.286f, 100});  // its body's side is inside the volume
    c->rigid->setVelocity({2, 0, 5});
    c->rigid->setAngularVelocity({0, 1, 0});
    c->changingLines = TrafficCar::ChangingLines::Straight;
    frames(4);  // its first step is an enter; the push comes with the stays
    EXPECT_EQ(prot->playerRigid.get(), c->rigid.get()) << "the body of the collider's parent";
    EXPECT_NE(c->changingLines, TrafficCar::ChangingLines::Straight);
    EXPECT_FLOAT_EQ(c->rigid->velocity().x, 0) << "the push along its right axis, then the slide stopped";
    EXPECT_GT(c->rigid->velocity().z, 4.5f) << "forward speed kept";
    EXPECT_NEAR(c->rigid->angularVelocity().y, 0, 1e-4f);
}

TEST_F(Barriers, AFirstChaseCarKeepsTheBarriersPushEvenWhenAnotherArrives) {
    buildRoad(0);
    auto* prot = barrier("BarrierCollisionProtector")->getComponent<BarrierCollisionProtector>();
    TrafficCar* first = chaseCar(60);
    TrafficCar* second = chaseCar(140);
    first->setEnabled(false);
    second->setEnabled(false);
    frames(2);
    first->transform().setPosition({4.0f, 0.286f, 60});
    frames(3);
    first->transform().setPosition({0, 0.286f, 60});
    ASSERT_EQ(prot->playerRigid.get(), first->rigid.get());
    second->transform().setPosition({4.0f, 0.286f, 140});
    second->rigid->setVelocity({2, 0, 0});
    first->rigid->setVelocity({1, 0, 0});
    frames(4);  // its first step is an enter; the push comes with the stays
    EXPECT_EQ(prot->playerRigid.get(), first->rigid.get());
    EXPECT_GT(second->rigid->velocity().x, 1.5f) << "the second car's slide goes on";
    EXPECT_FLOAT_EQ(first->rigid->velocity().x, 0) << "the first car's body takes the push";
}

TEST_F(Barriers, ThePlayerBarrierPushesWhicheverBodyIsInItNow) {
    buildRoad(0);
    auto* prot = barrier("PlayerBarrierCollisionProtector")->getComponent<PlayerBarrierCollisionProtector>();
    // A dynamic stand-in for the player's vehicle: a body with its collider tagged "Player" below it.
    auto roots = build(R"({"objects": [{"name": "Vehicle", "position": [0, 1, 40],
        "components": [{"type": "Rigidbody", "useGravity": false}],
        "children": [{"name": "Sensor", "tag": "Player", "components": [{"type": "BoxCollider", "size": [1.5, 2, 5]}]}]}]})");
    auto* vehicle = roots[0]->getComponent<Rigidbody>();
    TrafficCar* c = chaseCar(140);
    c->setEnabled(false);
    frames(2);
    roots[0]->transform().setPosition({4.3f, 1, 40});
    vehicle->setVelocity({1, 0, 3});
    frames(4);  // its first step is an enter; the push comes with the stays
    EXPECT_EQ(prot->playerRigid.get(), vehicle);
    EXPECT_FLOAT_EQ(vehicle->velocity().x, 0);
    roots[0]->transform().setPosition({0, 1, 40});
    vehicle->setVelocity({1, 0, 0});
    c->transform().setPosition({4.2f, 0.286f, 140});
    c->rigid->setVelocity({2, 0, 0});
    frames(4);  // its first step is an enter; the push comes with the stays
    EXPECT_EQ(prot->playerRigid.get(), c->rigid.get()) << "the chase car now, not the first body seen";
    EXPECT_FLOAT_EQ(c->rigid->velocity().x, 0) << "the chase car in the volume is the one pushed";
    EXPECT_GT(vehicle->velocity().x, 0.9f) << "the vehicle outside the volume is left alone";
}
