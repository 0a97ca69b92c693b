// The desktop frame of the driving scene at 1280x720: scene meshes, canvases and the GPU finish.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>

#include "alloc_counter.h"
#include "app/game_app.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/ui_layer.h"
#include "platform/ui/widgets.h"

#include <imgui.h>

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
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(zv::bench::allocations() - before),
                                                        benchmark::Counter::kAvgIterations);
    ImGui::DestroyContext();
}
BENCHMARK(BM_UiLayoutAndEmit_200Widgets)->Unit(benchmark::kMicrosecond);

}  // namespace
