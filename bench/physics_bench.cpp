#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "alloc_counter.h"
#include "platform/object/engine.h"
#include "platform/object/object.h"
#include "platform/physics/physics.h"

namespace {

constexpr double kStep = 0.02;
constexpr int kLanes = 4;
constexpr int kCarsPerLane = 15;
constexpr float kLoop = 600;  // m of road; cars and player wrap round it through their transforms
constexpr int kRays = 120;
constexpr float kRayLength = 200;

// A traffic car: holds its lane speed through its velocity, brakes while its look-ahead sees something.
class TrafficCar : public zv::Component {
  public:
    float speed = 20;
    int blocked = 0;
    void fixedUpdate() override {
        auto* rb = getComponent<zv::Rigidbody>();
        zv::Vec3 v = rb->velocity();
        rb->setVelocity({0, v.y, blocked > 0 ? speed * 0.8f : speed});
        blocked = 0;
        zv::Vec3 p = transform().position();
        if (p.z > kLoop) transform().setPosition({p.x, p.y, p.z - kLoop});
    }
    void onTriggerStay(zv::Collider&) override { ++blocked; }
};

// The player's vehicle: kinematic, moved through its transform every step, weaving across two lanes.
class PlayerCar : public zv::Component {
  public:
    float t = 0;
    int coins = 0;
    void fixedUpdate() override {
        t += static_cast<float>(kStep);
        zv::Vec3 p = transform().position();
        float z = p.z + 32 * static_cast<float>(kStep);
        if (z > kLoop) z -= kLoop;
        transform().setPosition({2.2f * std::sin(t * 0.7f), 0, z});
    }
    void onTriggerEnter(zv::Collider&) override { ++coins; }
};

// The step's ray casts: one forward from every car, the rest fanned out from the player's nose.
class Rays : public zv::Component {
  public:
    bool on = true;
    std::vector<zv::Object*> cars;
    zv::Object* player = nullptr;
    int hits = 0;
    double seconds = 0;  // time spent casting (the first ray of a step also syncs moved poses)
    void fixedUpdate() override {
        if (!on) return;
        auto t0 = std::chrono::steady_clock::now();
        zv::RaycastHit hit;
        for (zv::Object* c : cars) {
            zv::Vec3 p = c->transform().position();
            hits += zv::Physics::raycast(p + zv::Vec3{0, 0.75f, 2.3f}, {0, 0, 1}, kRayLength, hit);
        }
        zv::Vec3 nose = player->transform().position() + zv::Vec3{0, 0.75f, 2.3f};
        const int fan = kRays - static_cast<int>(cars.size());
        for (int i = 0; i < fan; ++i) {
            float a = (static_cast<float>(i) / static_cast<float>(fan - 1) - 0.5f) * 1.2f;  // +-34 degrees
            hits += zv::Physics::raycast(nose, {std::sin(a), 0, std::cos(a)}, kRayLength, hit);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

struct Highway {
    zv::Engine engine;
    Rays* rays = nullptr;
    PlayerCar* player = nullptr;

    Highway() {
        zv::installPhysics(engine);
        zv::Object* road = zv::Object::create("Road");
        road->transform().setPosition({0, -0.5f, kLoop / 2});
        road->addComponent<zv::BoxCollider>()->size = {24, 1, kLoop + 200};
        std::vector<zv::Object*> cars;
        for (int lane = 0; lane < kLanes; ++lane) {
            for (int i = 0; i < kCarsPerLane; ++i) {
                zv::Object* car = zv::Object::create("Car");
                car->setTag("enemy");
                car->transform().setPosition(
                    {-6 + 4.0f * lane, 0.02f, i * (kLoop / kCarsPerLane) + lane * 7.0f});
                auto* rb = car->addComponent<zv::Rigidbody>();
                rb->mass = 1200;
                rb->setConstraints(zv::Freeze::Rotation);
                auto* box = car->addComponent<zv::BoxCollider>();
                box->center = {0, 0.75f, 0};
                box->size = {2, 1.5f, 4.5f};
                car->addComponent<TrafficCar>()->speed = 16 + 3.0f * lane;
                zv::Object* look = zv::Object::create("LookAhead");
                look->transform().setParent(&car->transform(), false);
                auto* trigger = look->addComponent<zv::BoxCollider>();
                trigger->isTrigger = true;
                trigger->center = {0, 0.9f, 7};
                trigger->size = {1.8f, 1, 9};
                cars.push_back(car);
            }
        }
        zv::Object* p = zv::Object::create("Player");
        p->setTag("Player");
        auto* rb = p->addComponent<zv::Rigidbody>();
        rb->isKinematic = true;
        auto* box = p->addComponent<zv::BoxCollider>();
        box->center = {0, 0.75f, 0};
        box->size = {2, 1.5f, 4.5f};
        player = p->addComponent<PlayerCar>();
        zv::Object* caster = zv::Object::create("Rays");
        rays = caster->addComponent<Rays>();
        rays->cars = cars;
        rays->player = p;
        for (int i = 0; i < 3000; ++i)  // a lap and more: every kind of pair has come and gone once
            engine.frame(kStep);
    }
};

void reportAllocs(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs_per_step"] = benchmark::Counter(
        static_cast<double>(zv::bench::allocations() - before) / static_cast<double>(state.iterations()));
}

// One fixed step of the highway: drivers, 120 ray casts of 200 m, the world step and its contacts.
void BM_HighwayPhysicsStep(benchmark::State& state) {
    Highway h;
    const auto before = zv::bench::allocations();
    for (auto _ : state)
        h.engine.frame(kStep);
    reportAllocs(state, before);
    state.counters["ray_hits_per_step"] = benchmark::Counter(static_cast<double>(h.rays->hits) /
                                                             static_cast<double>(state.iterations() + 3000));
}
BENCHMARK(BM_HighwayPhysicsStep)->Unit(benchmark::kMicrosecond);

// The same step without the ray casts.
void BM_HighwayStepOnly(benchmark::State& state) {
    Highway h;
    h.rays->on = false;
    const auto before = zv::bench::allocations();
    for (auto _ : state)
        h.engine.frame(kStep);
    reportAllocs(state, before);
}
BENCHMARK(BM_HighwayStepOnly)->Unit(benchmark::kMicrosecond);

// Only the 120 ray casts of each step, timed inside the running highway.
void BM_HighwayRaycasts(benchmark::State& state) {
    Highway h;
    const auto before = zv::bench::allocations();
    for (auto _ : state) {
        h.rays->seconds = 0;
        h.engine.frame(kStep);
        state.SetIterationTime(h.rays->seconds);
    }
    reportAllocs(state, before);
}
BENCHMARK(BM_HighwayRaycasts)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
