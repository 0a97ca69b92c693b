#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "alloc_counter.h"
#include "platform/object/engine.h"
#include "platform/object/statics.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/store.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPooling.h"

namespace {

// A camera, the stage's three lanes and a pool of 25 traffic cars of the four kinds.
const char* kScene = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, 0], "components": [{"type": "Camera"}]},
    {"name": "Lanes", "children": [{"name": "L0", "position": [-3, 0, 0]}, {"name": "L1"},
                                   {"name": "L2", "position": [3, 0, 0]}]},
    {"name": "Templates", "active": false, "children": [
        {"prefab": "traffic_sedan", "name": "Sedan"}, {"prefab": "traffic_hatchback", "name": "Hatchback"},
        {"prefab": "traffic_van", "name": "Van"}, {"prefab": "traffic_lorry", "name": "Lorry"}]},
    {"name": "Pool", "components": [{"type": "TrafficPooling", "lines": ["@Lanes/L0", "@Lanes/L1", "@Lanes/L2"],
        "trafficCars": [{"trafficCar": "@Templates/Sedan", "frequence": 9},
                        {"trafficCar": "@Templates/Hatchback", "frequence": 6},
                        {"trafficCar": "@Templates/Van", "frequence": 6},
                        {"trafficCar": "@Templates/Lorry", "frequence": 4}]}]}]})";

// Metres the camera jumps each frame: about two thirds of the cars fall behind it every frame.
constexpr float kJump = 290;
constexpr int kFrames = 60 * 60;  // 60 s of game time

// The pool re-placing its cars ahead of a camera that keeps jumping past them: 1,000 re-placements a
// second for 60 s of game time. Re-placing moves a car; it never makes one.
void BM_TrafficChurn(benchmark::State& state) {
    zv::Statics::resetAll();
    zv::Engine engine;
    zv::installPhysics(engine);
    auto store = zv::makeMemoryStore();
    engine.setStore(store.get());
    std::vector<zv::Object*> roots;
    std::string err;
    if (!zv::loadSceneText(kScene, "churn.json", ZV_CONTENT_DIR, roots, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    engine.runFrames(70, 1.0 / 60.0);  // made, and placed a second in
    zv::Object* camera = zv::find("Main Camera");
    TrafficPooling* pool = TrafficPooling::Instance();
    std::vector<float> z;
    for (auto& c : pool->_trafficCars)
        z.push_back(c->transform().position().z);
    const size_t objects = engine.objects().size();
    long replaced = 0;
    const auto before = zv::bench::allocations();
    for (auto _ : state) {
        zv::Vec3 p = camera->transform().position();
        camera->transform().setPosition({p.x, p.y, p.z + kJump});
        engine.frame(1.0 / 60.0);
        for (size_t i = 0; i < z.size(); ++i) {
            float now = pool->_trafficCars[i]->transform().position().z;
            if (now - z[i] > 30) ++replaced;  // a driving car covers at most a few metres a frame
            z[i] = now;
        }
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(zv::bench::allocations() - before) / frames;
    state.counters["replaced_per_s"] = static_cast<double>(replaced) / (frames / 60.0);
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["objects_after"] = static_cast<double>(engine.objects().size());
}
BENCHMARK(BM_TrafficChurn)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
