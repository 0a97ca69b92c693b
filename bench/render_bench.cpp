// The desktop frame of the dressed driving scene at 1280x720 (traffic, roadside props, shadows at the
// saved quality): scene meshes, canvases and the GPU finish; the stage's load and its first frames.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "alloc_counter.h"
#include "app/game_app.h"
#include "gunner.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/ui_layer.h"
#include "platform/object/statics.h"
#include "platform/ui/widgets.h"
#include "traffic/autopilot.h"

#include <imgui.h>

namespace {

double processCpuMs() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The stage booted as a player starts it, with `prefs` stored first (time of day, road look).
struct Stage {
    zv::GameApp app;
    zv::Desktop desktop;
    std::filesystem::path dir;
    std::string err;

    bool open(std::vector<zv::PrefValue> prefs, std::string autopilot = {}) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        dir = std::filesystem::temp_directory_path() / ("zv-bench-render-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        zv::AppOptions o;
        o.headless = true;
        o.scene = "Stage_1";
        o.dataDir = dir.string();
        o.prefs = std::move(prefs);
        o.autopilot = std::move(autopilot);
        o.prefs.push_back({"selectedMode", zv::KeyType::Int, 1});  // infinite: the run never completes
        if (!app.boot(o, err)) return false;
        zv::WindowOptions wo;
        wo.hidden = true;
        wo.vsync = false;
        return desktop.open(wo, err);
    }
    ~Stage() {
        desktop.close();
        std::filesystem::remove_all(dir);
    }
};

enum class Part { Both, Scene, Ui };

void renderSteadyFrames(benchmark::State& state, std::vector<zv::PrefValue> prefs, Part part = Part::Both) {
    Stage s;
    if (!s.open(std::move(prefs))) {
        state.SkipWithError(s.err.c_str());
        return;
    }
    // Driven through the traffic as a player would (the lanes kept, no wreck): holding the
    // accelerator alone crashes into a car within ten seconds, and the timed frame would be the
    // crash's dip to black.
    zv::test::Autopilot pilot;
    s.app.setInputSource(&pilot);
    // Under way, past the first gear shifts and the opening cut's dip to black (a full-screen fade
    // is no steady frame).
    zv::Object* fade = zv::findByPath("Fader/Black");
    for (int i = 0; i < 600 || (fade && fade->activeInHierarchy() && i < 1200); ++i) {
        s.app.frame(1.0 / 60.0);
        if (i % 40 == 0) s.desktop.render();  // the driver compiles its shader variants on first use
    }
    s.app.setInputSource(nullptr);
    if (fade && fade->activeInHierarchy()) {
        state.SkipWithError("the screen is still fading: no steady frame to time");
        return;
    }
    s.desktop.render();
    glFinish();
    const auto before = zv::bench::allocations();
    const double cpu0 = processCpuMs();
    for (auto _ : state) {
        if (part != Part::Ui) s.desktop.renderScene();
        if (part != Part::Scene) s.desktop.renderUi();
        glFinish();  // the software rasteriser's work counts too
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(zv::bench::allocations() - before) / n);
    // Every thread's CPU time, the rasteriser's included: steadier than wall time on a shared machine.
    state.counters["cpu_ms/frame"] = benchmark::Counter((processCpuMs() - cpu0) / n);
    const zv::RenderStats& st = s.desktop.renderer().stats();
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["shadow_draw_calls"] = st.shadowDrawCalls;
    state.counters["instances"] = st.instances;
    state.counters["triangles"] = st.triangles;
    state.counters["lights"] = st.lights;
}

// At the default quality (no saved "graphicsQuality").
void BM_RenderDrivingScene1280x720(benchmark::State& state) {
    renderSteadyFrames(state, {});
}
BENCHMARK(BM_RenderDrivingScene1280x720)->Unit(benchmark::kMillisecond);

// The two halves of that frame: the 3D scene alone, and the canvases alone over a cleared screen.
void BM_RenderDrivingScene1280x720SceneOnly(benchmark::State& state) {
    renderSteadyFrames(state, {}, Part::Scene);
}
BENCHMARK(BM_RenderDrivingScene1280x720SceneOnly)->Unit(benchmark::kMillisecond);
void BM_RenderDrivingScene1280x720UiOnly(benchmark::State& state) {
    renderSteadyFrames(state, {}, Part::Ui);
}
BENCHMARK(BM_RenderDrivingScene1280x720UiOnly)->Unit(benchmark::kMillisecond);

// At a saved quality: 0 low (no shadows, shorter draw distance), 2 high (the shadow map).
void BM_RenderDrivingScene1280x720AtQuality(benchmark::State& state) {
    renderSteadyFrames(state, {{"graphicsQuality", zv::KeyType::Int, static_cast<int>(state.range(0))}});
}
BENCHMARK(BM_RenderDrivingScene1280x720AtQuality)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// Night: no sun shadows, the lamps and headlights lit per pixel instead.
void BM_RenderDrivingSceneNight1280x720(benchmark::State& state) {
    renderSteadyFrames(state, {{"night", zv::KeyType::Int, 1}});
}
BENCHMARK(BM_RenderDrivingSceneNight1280x720)->Unit(benchmark::kMillisecond);

// Booting the dressed stage and drawing its first frame (models built, props laid), then 300 frames
// of the run as it plays: the worst of those against their median shows whether anything is still
// built after the first frame.
void BM_LoadDressedStageAndFirstFrames(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double load = 0, first = 0, median = 0, worst = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        Stage s;
        if (!s.open({})) {
            state.SkipWithError(s.err.c_str());
            return;
        }
        auto t1 = Clock::now();
        s.app.frame(1.0 / 60.0);
        s.desktop.render();
        glFinish();
        auto t2 = Clock::now();
        zv::Input::state().held[static_cast<int>(zv::Control::Accelerate)] = true;
        std::vector<double> ms;
        ms.reserve(300);
        for (int i = 0; i < 300; ++i) {
            auto a = Clock::now();
            s.app.frame(1.0 / 60.0);
            s.desktop.render();
            glFinish();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        }
        zv::Input::state().held[static_cast<int>(zv::Control::Accelerate)] = false;
        load = std::chrono::duration<double, std::milli>(t1 - t0).count();
        first = std::chrono::duration<double, std::milli>(t2 - t1).count();
        worst = *std::max_element(ms.begin(), ms.end());
        std::nth_element(ms.begin(), ms.begin() + 150, ms.end());
        median = ms[150];
    }
    state.counters["load_ms"] = load;
    state.counters["first_frame_ms"] = first;
    state.counters["median_frame_ms"] = median;
    state.counters["worst_frame_ms"] = worst;
    state.counters["worst_over_median"] = worst / median;
}
BENCHMARK(BM_LoadDressedStageAndFirstFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

// The driving frame in a fight: both fire buttons held, so rounds, sparks, muzzle flashes, rocket smoke,
// explosions and the destroyed enemy's fire are on screen. The game runs a frame between draws (untimed),
// so the particles live and move as they do for a player; the time is that of the draw alone.
void BM_RenderDrivingScene1280x720Combat(benchmark::State& state) {
    zv::Statics::resetAll();  // a fresh launch: a run before this one may have paused or ended the game
    zv::Input::state() = zv::InputState{};
    Stage s;
    if (!s.open({{"selectedLevel", zv::KeyType::Int, 1}}, "careful")) {
        state.SkipWithError(s.err.c_str());
        return;
    }
    zv::bench::Gunner gunner;
    // The enemy is out (at 4 s) and under fire, and the fight has run long enough for its pools, the
    // physics records and the particle stores to reach their size.
    for (int i = 0; i < 1200; ++i) {
        s.app.frame(1.0 / 60.0);
        if (i % 40 == 0) s.desktop.render();
    }
    s.desktop.render();
    glFinish();
    // A wrecked vehicle's frames are of the crash, the revive offer or the result panel, not of the
    // fight: a run that has any is reported as such rather than timed.
    int wreckedFrames = 0;
    std::vector<double> ms;
    ms.reserve(1 << 16);
    double drawCalls = 0, particleDraws = 0, cpu = 0;
    const auto before = zv::bench::allocations();
    const auto heapBefore = zv::bench::heapAllocations();
    for (auto _ : state) {
        state.PauseTiming();
        s.app.frame(1.0 / 60.0);
        if (gunner.wrecked()) ++wreckedFrames;
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = processCpuMs();
        s.desktop.renderScene();
        s.desktop.renderUi();
        glFinish();
        cpu += processCpuMs() - c0;
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        const zv::RenderStats& st = s.desktop.renderer().stats();
        drawCalls += st.drawCalls;
        particleDraws += st.particleDrawCalls;
    }
    const double n = static_cast<double>(state.iterations());
    // The game's own frames count too: this is the whole frame's allocations, draw and game alike.
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(zv::bench::allocations() - before) / n);
    state.counters["heap_allocs/frame"] =
        benchmark::Counter(static_cast<double>(zv::bench::heapAllocations() - heapBefore) / n);
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["cpu_ms/frame"] = cpu / n;
    state.counters["draw_calls"] = drawCalls / n;
    state.counters["particle_draw_calls"] = particleDraws / n;
    if (wreckedFrames > 0)
        state.SkipWithError(("the vehicle was wrecked in " + std::to_string(wreckedFrames) +
                             " of the frames timed: they show no fight")
                                .c_str());
}
BENCHMARK(BM_RenderDrivingScene1280x720Combat)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

namespace {

// Laying out and emitting a canvas of 200 widgets (100 buttons with labels, 100 images) into a draw
// list, without the GPU: the CPU side of the UI.
void BM_UiLayoutAndEmit_200Widgets(benchmark::State& state) {
    zv::Engine engine;
    zv::Object* canvas = zv::Object::create("Canvas");
    canvas->addComponent<zv::Canvas>();
    for (int i = 0; i < 200; ++i) {
        zv::Object* w = engine.createObject("W", &canvas->transform());
        w->transform().setLocalPosition({40.0f + (i % 20) * 62, 40.0f + (i / 20) * 66, 0});
        w->transform().setLocalScale({56, 40, 1});
        if (i % 2 == 0) {
            w->addComponent<zv::Button>();
            w->addComponent<zv::Text>()->text = "Button";
        } else {
            w->addComponent<zv::Image>()->color = {0.2f, 0.6f, 0.9f, 1};
        }
    }
    engine.frame(1.0 / 60.0);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {1280, 720};
    unsigned char* pixels = nullptr;
    int tw = 0, th = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &tw, &th);
    zv::UiPainter painter;
    zv::UiLayout layout;
    ImGui::NewFrame();
    painter.draw(*ImGui::GetBackgroundDrawList(), io.Fonts->Fonts[0], layout);
    ImGui::EndFrame();
    const auto before = zv::bench::allocations();
    for (auto _ : state) {
        ImGui::NewFrame();
        painter.draw(*ImGui::GetBackgroundDrawList(), io.Fonts->Fonts[0], layout);
        ImGui::EndFrame();
    }
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(zv::bench::allocations() - before), benchmark::Counter::kAvgIterations);
    ImGui::DestroyContext();
}
BENCHMARK(BM_UiLayoutAndEmit_200Widgets)->Unit(benchmark::kMicrosecond);

}  // namespace
