#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "app/game_app.h"
#include "combat/My_Shooting.h"
#include "combat/My_Shooting_bullet.h"
#include "gunner.h"
#include "platform/input/input.h"
#include "platform/object/object.h"
#include "platform/object/statics.h"
#include "platform/store/prefs.h"
#include "platform/store/sqlite_memory.h"

namespace {

// One headless frame of Stage_1 in a fight: 25 traffic cars, the chase car, the enemy, the machine guns
// firing a volley every cool-down and a rocket every reload, with the first-run tuning of vehicle
// `range(0)` (-1: the weapon keys stored as 0, as when nothing seeds them: a volley every step).
void BM_CombatStageFrame(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "zv-bench-combat";
    std::filesystem::remove_all(dir);
    zv::Statics::resetAll();
    zv::Input::state() = zv::InputState{};  // a button held by the last run would never be pressed again
    zv::AppOptions o;
    o.headless = true;
    o.scene = "Stage_1";
    o.autopilot = "careful";
    o.dataDir = dir.string();
    const int vehicle = static_cast<int>(state.range(0));
    o.prefs = {{"selectedMode", zv::KeyType::Int, 2},
               {"selectedLevel", zv::KeyType::Int, 1},
               {"SelectedPlayerCarIndex", zv::KeyType::Int, std::max(vehicle, 0)}};
    if (vehicle < 0) {
        o.prefs.push_back({"ReloadOf0", zv::KeyType::Int, 0});
        o.prefs.push_back({"FireRateOf0", zv::KeyType::Float, 0});
        o.prefs.push_back({"DamageOf0", zv::KeyType::Int, 0});
    }
    {
        zv::GameApp app;
        std::string err;
        if (!app.boot(o, err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        zv::bench::Gunner pilot;
        for (int i = 0; i < 2400; ++i)
            app.frame(1.0 /
                      60.0);  // 40 s: pools and the physics world's spare records at their high-water marks
        auto* guns = zv::findObjectOfType<My_Shooting_bullet>();
        auto* launcher = zv::findObjectOfType<My_Shooting>();
        std::vector<double> us;
        us.reserve(1 << 16);
        long live = 0;
        const auto before = zv::bench::heapAllocations();
        const auto sqliteBefore = zv::sqliteMemoryStats().fromHeap;
        zv::bench::traceAllocations(std::getenv("ZV_BENCH_ALLOC_TRACE") != nullptr);
        long framesAllocating = 0;
        long wreckedFrames = 0;
        for (auto _ : state) {
            const auto a0 = zv::bench::heapAllocations();
            auto t0 = std::chrono::steady_clock::now();
            app.frame(1.0 / 60.0);
            framesAllocating += zv::bench::heapAllocations() != a0 ? 1 : 0;
            us.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            live += guns ? guns->bullets.live() : 0;
            wreckedFrames += pilot.wrecked() ? 1 : 0;
        }
        zv::bench::traceAllocations(false);
        const double frames = static_cast<double>(state.iterations());
        state.counters["allocs_per_frame"] =
            static_cast<double>(zv::bench::heapAllocations() - before) / frames;
        // The frames that allocated at all: events (a traffic car re-armed, a kill written to the store and
        // the log), not the steady work of the fight.
        state.counters["frames_allocating"] = static_cast<double>(framesAllocating);
        // The store's share: SQLite's requests its arena could not serve, and how much of it the run carved.
        const zv::SqliteMemoryStats sq = zv::sqliteMemoryStats();
        state.counters["sqlite_from_heap"] = static_cast<double>(sq.fromHeap - sqliteBefore);
        state.counters["sqlite_arena_kib"] = static_cast<double>(sq.arenaUsed) / 1024.0;
        std::nth_element(us.begin(), us.begin() + us.size() / 2, us.end());
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["live_rounds"] = static_cast<double>(live) / frames;
        state.counters["rockets_out"] = launcher ? launcher->rockets.live() : 0;
        state.counters["objects"] = static_cast<double>(app.engine().objects().size());
        state.counters["wrecked_frames"] = static_cast<double>(wreckedFrames);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CombatStageFrame)->Arg(0)->Arg(-1)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace
