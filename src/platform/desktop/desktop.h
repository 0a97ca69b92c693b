#pragma once
// The desktop front end: an SDL2 window with an OpenGL 3.3 core context, the scene renderer, the UI
// drawn through Dear ImGui, and keyboard, mouse, touch and gamepad input.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/ui_gl.h"
#include "platform/desktop/ui_layer.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"

struct SDL_Window;
struct ImFont;
typedef struct _SDL_GameController SDL_GameController;
union SDL_Event;

namespace zv {

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool hidden = false;  // tests and screenshots need no visible window
    bool vsync = true;
    std::string title = "Zorvanta";
};

class Desktop;

// What the ad network puts on screen this frame: a banner strip, or a full-screen ad with a close box.
struct AdOverlay {
    enum Kind { None, Interstitial, Video } kind = None;
    double secondsLeft = 0;
    bool banner = false, bannerTop = false;
};

// Keys, gamepad and pointer events into the frame's input, and pointer presses to the UI's buttons.
// A control is held from its press event to its release event; a press and release between two
// samples still holds it for one frame, so the tap gives its down edge, then its up edge a frame later.
class DesktopInput : public InputSource {
  public:
    explicit DesktopInput(Desktop& d) : desktop_(d) {}
    // A key or controller event from the window's event pump.
    void handle(const SDL_Event& e);
    // Lets go of every key, button, trigger and the stick (the window lost focus: no release will come).
    void releaseAll();
    void sample(InputState& s, double time) override;
    // Seconds for the tilt to go from rest to full (and back).
    static constexpr float kTiltTime = 0.3f;
    // Trigger travel (0..1) that presses a pedal, and below which it lets go: the gap keeps a trigger
    // resting near one point from pressing over and over.
    static constexpr float kTriggerPress = 0.3f, kTriggerRelease = 0.2f;
    // The right stick drags the pointer axes as a held pointer would (the showroom cameras turn with
    // it): reference pixels a second at full travel.
    static constexpr float kLookPixelsPerSecond = 300;
    static constexpr float kLookDeadZone = 0.15f;  // of the right stick's travel

  private:
    void setBinding(int i, bool down);
    Desktop& desktop_;
    uint32_t down_ = 0;  // bindings held now, one bit each (see kBindings)
    uint32_t pressed_ = 0;  // bindings that went down since the last sample
    uint32_t mine_ = 0;  // controls this source held at the last sample, one bit each
    uint32_t triggers_ = 0;  // triggers past their press point, one bit an axis
    float stick_ = 0;  // left stick x, -1..1
    Vec2 look_;  // right stick, -1..1, y down
    double lastTime_ = -1;
    float tilt_ = 0;
    bool tilting_ = false;
};

class Desktop {
  public:
    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // False with a message naming what failed (video driver, GL context, shaders).
    bool open(const WindowOptions& o, std::string& err);
    void close();
    bool isOpen() const { return window_ != nullptr; }

    // Handles pending window events; false once the window asked to close. Works before open() once
    // SDL's event system is up, so events pushed by a test take the window's own path.
    bool pollEvents();
    // The scene and the canvases into the back buffer.
    void render() {
        renderScene();
        renderUi();
    }
    void renderScene();
    // The canvases and the frame's immediate-mode GUI, over the scene.
    void renderUi();
    void present();
    void toggleFullscreen();
    // The back buffer as RGBA rows, top row first.
    void readPixels(std::vector<uint8_t>& rgba, int& w, int& h) const;

    int drawableWidth() const;
    int drawableHeight() const;
    UiLayout layout() const;  // window pixels, as pointer events arrive
    UiPointer& pointer() { return pointer_; }
    DesktopInput& input() { return input_; }
    SDL_GameController* gamepad() const { return pad_; }
    const Renderer& renderer() const { return renderer_; }

    // A pointer event as the window delivers it (window pixels); dispatched on the next input sample.
    enum class PointerKind { Down, Up, Move };
    void queuePointer(int id, Vec2 pos, PointerKind kind);
    void setAdOverlay(const AdOverlay& o) { overlay_ = o; }
    // Whether the player pressed the full-screen ad's close box since the last call.
    bool takeAdClose() {
        bool c = adClose_;
        adClose_ = false;
        return c;
    }
    // Runs the queued pointer events; updates the frame's pointer state.
    void dispatchPointer(InputState& s);
    // Told of every pointer event as it reaches the UI (kind 3: every press cancelled), with the window's
    // size then: a recording keeps them.
    std::function<void(int kind, int id, Vec2 pos, Vec2 window)> onPointer;

  private:
    struct PointerEvent {
        int id;
        Vec2 pos;
        PointerKind kind;
    };
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    bool imgui_ = false;
    ImFont* font_ = nullptr;
    SDL_GameController* pad_ = nullptr;
    Renderer renderer_;
    UiPainter painter_;
    UiGl uiGl_;
    UiPointer pointer_;
    DesktopInput input_{*this};
    std::vector<PointerEvent> queue_;  // reserved; drained every frame
    Vec2 mouse_;
    float wheel_ = 0;  // notches since the last frame
    uint32_t pointersHeld_ = 0;  // one bit a pointer id
    Vec2 held_[UiPointer::kPointers];  // where each pointer was last, window pixels
    int lead_ = -1;  // the held pointer that steers the frame's pointer, or none
    float spread_ = 0;  // reference pixels between two held fingers last frame; 0: no pinch
    // Reference pixels of pinch spread worth one wheel notch.
    static constexpr float kPinchPerNotch = 80;
    int heldPointer(int other) const;  // the lowest held pointer id that is not `other`, or -1
    bool sdlInit_ = false;
    AdOverlay overlay_;
    bool adClose_ = false;
    bool inAdClose(Vec2 windowPos) const;
    void drawAdOverlay(UiLayout l);
    void drawNotice(UiLayout l);
};

// An RGBA image as a PNG; false with a message naming the file.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h, std::string& err);

}  // namespace zv
