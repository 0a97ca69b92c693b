/*
 * Boots the game headless and lets an autopilot drive it in steps of 1/60 s until the distance or
 * a frame limit is reached. After each frame, the change in the game's running totals is credited
 * to the stretch of road the car is on, and the stretches become the benchmark's counters.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/game_app.h"
#include "gameplay/My_Constants.h"
#include "gameplay/PlayerChecks.h"
#include "platform/object/statics.h"
#include "traffic/autopilot.h"

namespace {

constexpr float kDrive = 60000;  // metres
constexpr float kStretch = 10000;  // metres a line of the report covers

// A straight 60 km drive in free ride through the stage's traffic, the lanes kept by the autopilot as a
// player farming near misses drives: near misses, wrecks and coins per 10 km, and the frame's cost.
void BM_Drive60km(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "zv-bench-drive";
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        // Distance, near misses and coins are static members, which outlive the GameApp of any
        // benchmark run earlier in this process.
        zv::Statics::resetAll();
        zv::AppOptions o;
        o.headless = true;
        o.scene = "Stage_1";
        o.dataDir = dir.string();
        o.prefs = {{"selectedMode", zv::KeyType::Int, 2}, {"selectedLevel", zv::KeyType::Int, 1}};
        zv::GameApp app;
        std::string err;
        if (!app.boot(o, err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        zv::test::Autopilot pilot;
        pilot.hug = 1.2f;
        app.setInputSource(&pilot);
        zv::Object* car = zv::find("player");
        auto* checks = car->getComponent<PlayerChecks>();
        // One slot per stretch: 60000 / 10000 gives 6.
        int misses[6] = {}, wrecks[6] = {}, coins[6] = {};
        int lastMisses = 0, lastCoins = 0;
        bool wrecked = false;
        long frames = 0;
        // The limit is 216,000 frames, an hour of game time, so a car that stops making progress
        // cannot hang the benchmark.
        while (PlayerChecks::Distance_traveled < kDrive && frames < 60L * 60 * 60) {
            app.frame(1.0 / 60.0);
            ++frames;
            int b = static_cast<int>(PlayerChecks::Distance_traveled / kStretch);
            // The last frame can end at or past 60,000 m, which gives index 6. It belongs to the
            // last stretch, while 34,500 m gives 3, the 30-40km counter.
            if (b > 5) b = 5;
            misses[b] += PlayerChecks::NearMissStatic - lastMisses;
            coins[b] += My_Constants::coins - lastCoins;
            lastMisses = PlayerChecks::NearMissStatic;
            lastCoins = My_Constants::coins;
            // Counts only the frame where the flag goes up, so a wreck lasting many frames is one
            // wreck.
            if (checks->jaja && !wrecked) ++wrecks[b];
            wrecked = checks->jaja;
        }
        for (int b = 0; b < 6; ++b) {
            std::string km = std::to_string(b * 10) + "-" + std::to_string(b * 10 + 10) + "km";
            state.counters["near_misses_" + km] = misses[b];
            state.counters["wrecks_" + km] = wrecks[b];
            state.counters["coins_" + km] = coins[b];
        }
        state.counters["km"] = PlayerChecks::Distance_traveled / 1000;
        // 60 frames a second times 60 seconds makes 3600 frames a game minute.
        state.counters["game_minutes"] = static_cast<double>(frames) / 3600.0;
        state.counters["frames"] = static_cast<double>(frames);
    }
    std::filesystem::remove_all(dir);
}
// One iteration is already the whole drive, and another would overwrite its counters.
BENCHMARK(BM_Drive60km)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
