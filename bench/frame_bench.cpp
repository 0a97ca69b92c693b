#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "alloc_counter.h"
#include "app/game_app.h"
#include "gameplay/PlayerChecks.h"
#include "platform/object/object.h"
#include "platform/object/statics.h"
#include "platform/services/log.h"
#include "platform/store/store.h"
#include "traffic/autopilot.h"

namespace {

class Trivial : public zv::Component {
  public:
    int n = 0;
    void update() override { ++n; }
};

void reportAllocs(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(zv::bench::allocations() - before) / static_cast<double>(state.iterations()));
}

// A frame with 10,000 components whose frame update is trivial: the cost of the loop itself.
void BM_FrameLoop_10kComponents(benchmark::State& state) {
    zv::Engine engine;
    auto store = zv::makeMemoryStore();
    engine.setStore(store.get());
    for (int i = 0; i < 1000; ++i) {
        zv::Object* o = zv::Object::create("o");
        for (int j = 0; j < 10; ++j)
            o->addComponent<Trivial>();
    }
    engine.runFrames(10, 1.0 / 60.0);  // starts and pools settle
    const auto before = zv::bench::allocations();
    for (auto _ : state)
        engine.frame(1.0 / 60.0);
    reportAllocs(state, before);
}
BENCHMARK(BM_FrameLoop_10kComponents);

// One headless frame of the driving scene with the SQLite store as in a real run: the accelerator held
// and the lanes kept by the autopilot through the stage's traffic (25 pooled cars, the chase car and the
// enemy), the road pool, the coins and the camera.
void BM_DrivingSceneFrame(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "zv-bench-driving";
    std::filesystem::remove_all(dir);
    zv::Statics::resetAll();  // each run a fresh launch, as the benchmark repeats it in one process
    zv::AppOptions o;
    o.headless = true;
    o.scene = "Stage_1";
    o.dataDir = dir.string();
    // Free ride: the run never completes and a wreck respawns, so every frame is one of driving.
    o.prefs = {{"selectedMode", zv::KeyType::Int, 2}, {"selectedLevel", zv::KeyType::Int, 1}};
    {
        zv::GameApp app;
        std::string err;
        if (!app.boot(o, err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        zv::test::Autopilot pilot;
        app.setInputSource(&pilot);
        // Past the launch timer, the first gear shifts and the enemy's spawn at 4 s.
        for (int i = 0; i < 300; ++i)
            app.frame(1.0 / 60.0);
        const auto before = zv::bench::allocations();
        const size_t objects = app.engine().objects().size();
        zv::bench::traceAllocations(std::getenv("ZV_BENCH_ALLOC_TRACE") != nullptr);
        for (auto _ : state)
            app.frame(1.0 / 60.0);
        zv::bench::traceAllocations(false);
        reportAllocs(state, before);
        state.counters["objects"] = static_cast<double>(objects);
        state.counters["objects_after"] = static_cast<double>(app.engine().objects().size());
        state.counters["km"] = PlayerChecks::Distance_traveled / 1000.0;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DrivingSceneFrame);

}  // namespace
