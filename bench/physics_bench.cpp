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
constexpr float kRoadPerCar = 10;  // m of road per car: 40 m between the cars of a lane
constexpr float kRayLength = 200;
constexpr int kWarmup = 3000;  // steps: a lap and more, every kind of pair has come and gone once
// Steps between restores of the traffic recorded after the warm-up. Left alone, shunted cars drift out of
// their lanes and bunch into platoons, and a step costs twice as much 8,000 steps later: the window keeps
// every timed step on the same stretch of traffic, whatever the iteration count.
constexpr int kWindow = 500;

// A traffic car: holds its lane speed through its velocity, brakes while its look-ahead sees something.
class TrafficCar : public zv::Component {
  public:
    float speed = 20;
    float loop = 600;
    int blocked = 0;
    void fixedUpdate() override {
        auto* rb = getComponent<zv::Rigidbody>();
        zv::Vec3 v = rb->velocity();
        rb->setVelocity({0, v.y, blocked > 0 ? speed * 0.8f : speed});
        blocked = 0;
        zv::Vec3 p = transform().position();
        if (p.z > loop) transform().setPosition({p.x, p.y, p.z - loop});
    }
    void onTriggerStay(zv::Collider&) override { ++blocked; }
};

// The player's vehicle: kinematic, moved through its transform every step, weaving across two lanes.
class PlayerCar : public zv::Component {
  public:
    float t = 0;
    float loop = 600;
    int coins = 0;
    void fixedUpdate() override {
        t += static_cast<float>(kStep);
        zv::Vec3 p = transform().position();
        float z = p.z + 32 * static_cast<float>(kStep);
        if (z > loop) z -= loop;
        transform().setPosition({2.2f * std::sin(t * 0.7f), 0, z});
    }
    void onTriggerEnter(zv::Collider&) override { ++coins; }
};

// The step's ray casts: one forward from every car, as many again fanned out from the player's nose.
class Rays : public zv::Component {
  public:
    bool on = true;
    std::vector<zv::Object*> cars;
    zv::Object* player = nullptr;
    int fan = 0;
    long hits = 0;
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
        for (int i = 0; i < fan; ++i) {
            float a = (static_cast<float>(i) / static_cast<float>(fan - 1) - 0.5f) * 1.2f;  // +-34 degrees
            hits += zv::Physics::raycast(nose, {std::sin(a), 0, std::cos(a)}, kRayLength, hit);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

// Four lanes of velocity-driven cars at a fixed density (10 m of road a car), each with a look-ahead trigger,
// on a road they wrap round; a kinematic player; two rays a car.
struct Highway {
    struct Saved {
        zv::Vec3 position, velocity;
    };

    zv::Engine engine;
    Rays* rays = nullptr;
    PlayerCar* player = nullptr;
    std::vector<zv::Rigidbody*> bodies;
    std::vector<Saved> saved;
    float savedPlayerT = 0;
    zv::Vec3 savedPlayer;
    int sinceRestore = 0;

    explicit Highway(int carCount) {
        const float loop = kRoadPerCar * static_cast<float>(carCount);
        zv::installPhysics(engine);
        zv::Object* road = zv::Object::create("Road");
        road->transform().setPosition({0, -0.5f, loop / 2});
        road->addComponent<zv::BoxCollider>()->size = {24, 1, loop + 200};
        std::vector<zv::Object*> cars;
        for (int lane = 0; lane < kLanes; ++lane) {
            const int perLane = carCount / kLanes + (lane < carCount % kLanes ? 1 : 0);
            const float spacing = loop / static_cast<float>(perLane);
            for (int i = 0; i < perLane; ++i) {
                zv::Object* car = zv::Object::create("Car");
                car->setTag("enemy");
                car->transform().setPosition({-6 + 4.0f * lane, 0.02f, i * spacing + lane * 7.0f});
                auto* rb = car->addComponent<zv::Rigidbody>();
                rb->mass = 1200;
                rb->setConstraints(zv::Freeze::Rotation);
                auto* box = car->addComponent<zv::BoxCollider>();
                box->center = {0, 0.75f, 0};
                box->size = {2, 1.5f, 4.5f};
                auto* driver = car->addComponent<TrafficCar>();
                driver->speed = 16 + 3.0f * lane;
                driver->loop = loop;
                zv::Object* look = zv::Object::create("LookAhead");
                look->transform().setParent(&car->transform(), false);
                auto* trigger = look->addComponent<zv::BoxCollider>();
                trigger->isTrigger = true;
                trigger->center = {0, 0.9f, 7};
                trigger->size = {1.8f, 1, 9};
                cars.push_back(car);
                bodies.push_back(rb);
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
        player->loop = loop;
        zv::Object* caster = zv::Object::create("Rays");
        rays = caster->addComponent<Rays>();
        rays->cars = cars;
        rays->player = p;
        rays->fan = carCount;
        for (int i = 0; i < kWarmup; ++i)
            engine.frame(kStep);
        for (zv::Rigidbody* b : bodies)
            saved.push_back({b->transform().position(), b->velocity()});
        savedPlayerT = player->t;
        savedPlayer = player->transform().position();
        for (int i = 0; i < kWindow; ++i)  // once through the window, so that its pools are grown
            step();
        restore();
        rays->hits = 0;
        rays->seconds = 0;
    }

    // Puts every car and the player back where the warm-up left them.
    void restore() {
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->transform().setPosition(saved[i].position);
            bodies[i]->setVelocity(saved[i].velocity);
            bodies[i]->setAngularVelocity({});
        }
        player->t = savedPlayerT;
        player->transform().setPosition(savedPlayer);
        sinceRestore = 0;
    }

    void step() {
        if (sinceRestore == kWindow) restore();
        ++sinceRestore;
        engine.frame(kStep);
    }
};

void reportAllocs(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs_per_step"] = benchmark::Counter(
        static_cast<double>(zv::bench::allocations() - before) / static_cast<double>(state.iterations()));
}

void reportCars(benchmark::State& state) {
    state.counters["per_car"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One fixed step of the highway: drivers, two 200 m ray casts a car, the world step and its contacts.
// The argument is the number of cars (60: the 120-ray highway).
void BM_HighwayPhysicsStep(benchmark::State& state) {
    Highway h(static_cast<int>(state.range(0)));
    const auto before = zv::bench::allocations();
    for (auto _ : state)
        h.step();
    reportAllocs(state, before);
    reportCars(state);
    state.counters["ray_hits_per_step"] =
        benchmark::Counter(static_cast<double>(h.rays->hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HighwayPhysicsStep)->Arg(15)->Arg(30)->Arg(60)->Arg(120)->Unit(benchmark::kMicrosecond);

// The same step without the ray casts.
void BM_HighwayStepOnly(benchmark::State& state) {
    Highway h(static_cast<int>(state.range(0)));
    h.rays->on = false;
    const auto before = zv::bench::allocations();
    for (auto _ : state)
        h.step();
    reportAllocs(state, before);
    reportCars(state);
}
BENCHMARK(BM_HighwayStepOnly)->Arg(15)->Arg(30)->Arg(60)->Arg(120)->Unit(benchmark::kMicrosecond);

// Only the ray casts of each step, timed inside the running highway.
void BM_HighwayRaycasts(benchmark::State& state) {
    Highway h(static_cast<int>(state.range(0)));
    const auto before = zv::bench::allocations();
    for (auto _ : state) {
        h.rays->seconds = 0;
        h.step();
        state.SetIterationTime(h.rays->seconds);
    }
    reportAllocs(state, before);
    reportCars(state);
}
BENCHMARK(BM_HighwayRaycasts)
    ->Arg(15)
    ->Arg(30)
    ->Arg(60)
    ->Arg(120)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
