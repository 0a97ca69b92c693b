// The desktop frame of the driving scene at 1280x720: scene meshes, canvases and the GPU finish.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>

#include "alloc_counter.h"
#include "app/game_app.h"
#include "platform/desktop/desktop.h"

namespace {

void BM_RenderDrivingScene1280x720(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto dir = std::filesystem::temp_directory_path() / "zv-bench-render";
    std::filesystem::remove_all(dir);
    zv::AppOptions o;
    o.headless = true;
    o.scene = "Stage_1";
    o.dataDir = dir.string();
    {
        zv::GameApp app;
        std::string err;
        if (!app.boot(o, err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        zv::Desktop desktop;
        zv::WindowOptions wo;
        wo.hidden = true;
        wo.vsync = false;
        if (!desktop.open(wo, err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        for (int i = 0; i < 120; ++i)
            app.frame(1.0 / 60.0);
        desktop.render();
        glFinish();
        const auto before = zv::bench::allocations();
        for (auto _ : state) {
            desktop.render();
            glFinish();  // the software rasteriser's work counts too
        }
        state.counters["allocs/frame"] = benchmark::Counter(
            static_cast<double>(zv::bench::allocations() - before), benchmark::Counter::kAvgIterations);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RenderDrivingScene1280x720)->Unit(benchmark::kMillisecond);

}  // namespace
