// What the engine makes ahead, at load or at a kind's first use, so that a new high in the middle of a run
// (more sequences at once than ever before) takes nothing from the heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "combat/combat_rules.h"
#include "common/fixture.h"
#include "platform/fx/particle_system.h"
#include "platform/loop/sequence.h"
#include "platform/object/object.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"

#if ZV_HEAP_COUNTER
#include "../../bench/alloc_counter.h"
#endif

using namespace zv;

namespace {

#if ZV_HEAP_COUNTER
constexpr bool kCounting = true;
std::uint64_t heapAllocations() {
    return bench::heapAllocations();
}
#else
constexpr bool kCounting = false;  // the sanitizers keep their own heap
std::uint64_t heapAllocations() {
    return 0;
}
#endif

// Puts wrecked cars back after 2 s, each in a sequence of its own, as the combat's revival does.
class Reviver : public Component {
  public:
    int revived = 0;
    Seq revive(Ref<Object> car) {
        // A frame of a size no other sequence of this test program has, so the pool of its class starts
        // empty here whatever ran before.
        volatile char scratch[1400];
        scratch[0] = 1;
        co_await zv::wait(2);
        if (car) revived += scratch[0];
    }
};

// What a car carries for the test: each car is a component the engine holds, as a vehicle is many.
class Wreck : public Component {};

}  // namespace

ZV_COMPONENT(Reviver) {}
ZV_COMPONENT(Wreck) {}

class HighWater : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        if (!kCounting) GTEST_SKIP() << "needs the counting heap, which the sanitizers replace";
    }
};

TEST_F(HighWater, AVolleyOfRevivalsAfterTheFirstTakesNothingFromTheHeap) {
    constexpr int kCars = 60;
    auto* pool = Object::create("pool")->addComponent<Reviver>();
    std::vector<Object*> cars;
    for (int i = 0; i < kCars; ++i)
        cars.push_back(Object::create("car" + std::to_string(i)));
    for (Object* car : cars)
        car->addComponent<Wreck>();
    frames(2);
    pool->startSequence(pool->revive(cars[0]));  // the first of its kind: the frame pool grows here
    frames(130);
    ASSERT_EQ(pool->revived, 1);

    const std::uint64_t before = heapAllocations();
    for (Object* car : cars)  // a volley wrecks them all in one step
        pool->startSequence(pool->revive(car));
    frames(130);
    const std::uint64_t taken = heapAllocations() - before;
    EXPECT_EQ(pool->revived, 1 + kCars);
    EXPECT_EQ(taken, 0u) << "the running list or the frame pool grew for the volley";
}

// Boxes taken off their bodies wait for the bodies' rebuild; colliders switched off and on again within
// one step leave dead records beside the new ones, so more records exist than the world made ahead. Both
// lists must already have room when it happens mid-fight (a wrecked car's colliders going at once).
TEST_F(HighWater, CollidersGoingTogetherGrowNoListOfTheWorld) {
    constexpr int kCars = 40;
    std::vector<BoxCollider*> colliders;
    for (int i = 0; i < kCars; ++i) {
        Object* o = Object::create("car" + std::to_string(i));
        o->transform().setPosition({static_cast<float>(i) * 3, 0, 0});
        o->addComponent<Rigidbody>()->useGravity = false;
        colliders.push_back(o->addComponent<BoxCollider>());
    }
    frames(2);
    std::uint64_t before = heapAllocations();
    for (BoxCollider* c : colliders)
        c->setEnabled(false);
    frames(2);
    EXPECT_EQ(heapAllocations() - before, 0u) << "the list of boxes waiting for their bodies grew";

    for (BoxCollider* c : colliders)
        c->setEnabled(true);
    frames(2);
    for (int round = 0; round < 3; ++round)  // each round leaves a dead record per collider
        for (BoxCollider* c : colliders) {
            c->setEnabled(false);
            c->setEnabled(true);
        }
    before = heapAllocations();
    frames(2);  // the step frees the dead records
    EXPECT_EQ(heapAllocations() - before, 0u) << "the spare list grew for the freed records";
}

// A pool's copies are made asleep and wake when first handed out, mid-fight: a copy's sparks must have
// their particle store already.
TEST_F(HighWater, APooledCopysFirstWakeTakesNothingFromTheHeap) {
    Object* holder = Object::create("holder");
    holder->setActive(false);
    Object* sparks = Object::create("sparks");
    sparks->transform().setParent(&holder->transform());
    sparks->addComponent<ParticleSystem>()->maxParticles = 200;
    combat::CopyPool pool;
    pool.reserve(sparks, 4);
    Object::create("smoke")->addComponent<ParticleSystem>();  // the list of systems made, as at load
    frames(2);
    const std::uint64_t before = heapAllocations();
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(pool.take(sparks, {0, 0, 0}, Quat::identity(), 1), nullptr);
    frames(2);
    EXPECT_EQ(heapAllocations() - before, 0u) << "a copy's particle store was made when it first woke";
}
