// The windowed run: real frame times, the renderer, sound, and the screenshot mode.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/game_app.h"
#include "platform/audio/audio.h"
#include "platform/audio/openal_backend.h"
#include "platform/desktop/desktop.h"
#include "platform/services/log.h"
#include "platform/services/system.h"

namespace zv {

// Opens the window, installs the audio backend and render hooks, then loops until a quit, an
// error, the end of a replay or the screenshot. It returns 1 when the window cannot open, the app
// reports an error or the PNG cannot be written; a replay played to its end returns what
// finishReplay gives.
int runDesktop(GameApp& app) {
    const AppOptions& o = app.options();
    bool shooting = !o.screenshot.empty();
    Desktop desktop;
    WindowOptions wo;
    wo.width = o.windowW;
    wo.height = o.windowH;
    wo.fullscreen = o.fullscreen;
    wo.vsync = !shooting;  // a screenshot run renders as fast as it can
    std::string err;
    if (!desktop.open(wo, err)) {
        std::fprintf(stderr, "zorvanta: %s (try --headless, or set SDL_VIDEODRIVER=offscreen)\n",
                     err.c_str());
        return 1;
    }
    auto audio = makeOpenAlBackend();
    setAudioBackend(audio.get());
    ReplayInput* replay = app.replay();
    if (!replay) app.setInputSource(&desktop.input());  // a replay plays its recorded input only
    if (app.recording())
        desktop.onPointer = [&app](int kind, int id, Vec2 pos, Vec2 window) {
            app.recordPointer(
                {static_cast<ReplayPointer::Kind>(kind), static_cast<uint8_t>(id), pos, window});
        };

    double renderSeconds = 0;
    long long rendered = 0;
    // Both hooks capture locals of this function by reference, so they must be cleared before it
    // returns.
    app.engine().hooks().render = [&] {
        auto t0 = std::chrono::steady_clock::now();
        desktop.renderScene();
        renderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++rendered;
    };

    // The UI goes last: onGUI calls run after the render hook.
    app.engine().hooks().endFrame = [&] {
        auto t0 = std::chrono::steady_clock::now();
        desktop.renderUi();
        renderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        audio->frame();
    };

    // Used only by a screenshot run; zero or a negative count becomes 60.
    int frames = o.frames > 0 ? o.frames : 60;
    int code = 0;
    auto last = std::chrono::steady_clock::now();
    bool replayed = false;
    for (long long i = 0;; ++i) {
        if (!desktop.pollEvents() || quitRequested()) break;
        auto now = std::chrono::steady_clock::now();
        // Real time in whole microseconds: a recording then keeps each step in 3 bytes.
        double dt =
            shooting ? o.dt : std::nearbyint(std::chrono::duration<double>(now - last).count() * 1e6) / 1e6;
        last = now;
        bool closeAd = desktop.takeAdClose();
        if (replay) {
            // The end is tested before next(), so no frame is asked for past the recording.
            if (replay->done()) {
                replayed = true;
                break;
            }
            const ReplayFrame& f = replay->next();
            dt = f.dt;  // paced by the display, stepped as recorded
            // The recorded close replaces the live one taken above, so a click during a replay
            // cannot alter it.
            closeAd = f.adClosed;
        }
        AdOverlay ad;
        if (SimulatedAdNetwork* ads = app.ads()) {
            // The close goes in before the ad state is read, so the overlay shows what is left
            // after it.
            if (closeAd) app.closeAd();
            ad.kind = static_cast<AdOverlay::Kind>(ads->showing());
            ad.secondsLeft = ads->showingLeft();
            AdPosition pos;
            ad.banner = ads->bannerVisible(pos);
            ad.bannerTop = pos == AdPosition::Top;
        }
        desktop.setAdOverlay(ad);
        app.frame(dt);
        if (ad.kind != AdOverlay::None) desktop.render();  // the game stands still under the ad
        if (app.error()) {
            std::fprintf(stderr, "zorvanta: %s\n", app.error()->c_str());
            code = 1;
            break;
        }
        // The index starts at 0: with 60 frames the picture is taken at i = 59, after the 60th
        // app.frame call.
        if (shooting && i + 1 >= frames) {
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            desktop.readPixels(rgba, w, h);
            if (!writePng(o.screenshot, rgba, w, h, err)) {
                std::fprintf(stderr, "zorvanta: --screenshot %s\n", err.c_str());
                code = 1;
            } else {
                char b[256];
                // Scene and UI time are summed and divided by the scene renders: 0.12 s over 60
                // gives 2.00 ms. The check avoids dividing by zero.
                std::snprintf(b, sizeof b, "screenshot: %s, %dx%d after %d frames, render %.2f ms a frame",
                              o.screenshot.c_str(), w, h, frames,
                              rendered ? renderSeconds * 1000 / static_cast<double>(rendered) : 0.0);
                log(b);
            }
            break;
        }
        desktop.present();
    }
    // Closing the window leaves the code at 0, so the recording is still finished; after an error
    // it is not.
    if (code == 0 && app.recording()) app.finishRecording();
    if (code == 0 && replayed) code = app.finishReplay();
    // The callbacks, input source and audio backend refer to objects owned here, so they are
    // detached while those still exist.
    desktop.onPointer = nullptr;
    app.engine().hooks().render = nullptr;
    app.engine().hooks().endFrame = nullptr;
    app.setInputSource(nullptr);
    setAudioBackend(nullptr);
    return code;
}

}  // namespace zv
