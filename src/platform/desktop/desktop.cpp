/*
 * Runs the desktop window from SDL start-up to shutdown, turns its events into the frame's input
 * and draws the UI, ads and notices over the scene. pollEvents sends events two ways: key and
 * controller events change DesktopInput's bit masks at once, while presses, releases and drags
 * wait in queue_. DesktopInput::sample turns the masks into held controls and tilt, then calls
 * Desktop::dispatchPointer, which drains the queue into the same InputState. Events polled before
 * a sample therefore show in that sample. A saved screenshot must be read after rendering and
 * before present().
 */
#include "platform/desktop/desktop.h"

#include "platform/input/player_settings.h"
#include "platform/services/notice.h"
#include "platform/services/system.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <sched.h>

#include <stb_image_write.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <iterator>

namespace zv {

namespace {
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";  // same family
constexpr float kFontPixels = 48;  // rasterised large, drawn scaled down
// The mouse owns pointer id 0; fingers are numbered from 1 in pollEvents, so the two never share a
// bit in pointersHeld_ or a slot in held_.
constexpr int kMouseId = 0;

// Opens addresses with the desktop's own handler (SDL asks the system; no shell is involved).
class SdlSystem final : public SystemBackend {
  public:
    // SDL returns 0 for success, hence the comparison that turns it into a bool.
    bool openUrl(const std::string& url) override { return SDL_OpenURL(url.c_str()) == 0; }
    bool setClipboardText(const std::string& text) override {
        return SDL_SetClipboardText(text.c_str()) == 0;
    }
    void keepScreenAwake(bool on) override {
        if (on)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
};
// Registered by address in open() and unregistered in close(), so it has to outlive any Desktop; a
// global does.
SdlSystem g_sdlSystem;
}  // namespace

Desktop::Desktop() {
    // The reserved capacity is also the limit queuePointer measures against, so changing this
    // number changes when moves start to be dropped.
    queue_.reserve(64);
}

// close() checks each handle before freeing it, so this also suits a window that was never opened
// or was closed earlier.
Desktop::~Desktop() {
    close();
}

namespace {
// The software GL driver starts a rasteriser thread for every processor the machine has, also when
// this process may run on only a few (a container's share, a pinned launch): more threads than cores
// take turns and every frame waits for the slowest. One thread per core we may use, unless the player
// chose a number.
void fitSoftwareRasteriserToOurCores() {
    // Must run before the GL driver loads, because the driver reads the variable when it starts
    // its threads. If the affinity call fails, the driver keeps its own default.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return;
    const int cores = CPU_COUNT(&set);
    // The final 0 tells setenv not to overwrite, which keeps a number the player set. A process
    // pinned to 4 cores of a 64-core machine gets "4".
    if (cores > 0) setenv("LP_NUM_THREADS", std::to_string(cores).c_str(), 0);
}
}  // namespace

// On failure err is filled and what was already created is torn down through close(). Only a
// failed SDL_Init returns without it, since nothing is held yet.
bool Desktop::open(const WindowOptions& o, std::string& err) {
    fitSoftwareRasteriserToOurCores();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        err = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    // Set as soon as SDL is up, so that close() on a later failure knows to unregister the system
    // backend and quit SDL.
    sdlInit_ = true;
    setSystemBackend(&g_sdlSystem);
    // SDL applies these attributes when the window and context are created, so they must all be
    // set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // the flat shadows darken each pixel once
    // With high DPI allowed, the drawable can have more pixels than the window has units. That is
    // why drawableWidth() and layout() ask SDL different questions.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // This mode takes the desktop's resolution instead of switching the display, so o.width and
    // o.height only matter once the player leaves full screen.
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                               o.height, flags);
    if (!window_) {
        err = std::string("cannot open a window: ") + SDL_GetError();
        close();
        return false;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        err = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        close();
        return false;
    }
    // The renderer, ImGui's GL backend and uiGl_ all create their objects in the current context,
    // so this comes before their set-up.
    SDL_GL_MakeCurrent(window_, gl_);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    if (!renderer_.init(err)) {
        close();
        return false;
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the player's working directory
    // The error_code overload reports a failed lookup as "not there" instead of throwing, so an
    // unreadable font directory ends in the fallback font.
    std::error_code ec;
    if (std::filesystem::exists(kFontPath, ec)) font_ = io.Fonts->AddFontFromFileTTF(kFontPath, kFontPixels);
    // The bold face is loaded only beside its regular one, so the built-in fallback font is never
    // paired with a bold from another family.
    if (font_ && std::filesystem::exists(kBoldFontPath, ec))
        painter_.setBoldFont(io.Fonts->AddFontFromFileTTF(kBoldFontPath, kFontPixels));
    // From here font_ is set, which the ad and notice drawing rely on when they measure text.
    if (!font_) font_ = io.Fonts->AddFontDefault();
    painter_.installSprites(*io.Fonts);  // before the backend makes the atlas's texture
    ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
    ImGui_ImplOpenGL3_Init("#version 330 core");  // makes the atlas's texture; the lists are ours to draw
    // Raised before uiGl_.init so that close() also shuts ImGui down when that call fails.
    imgui_ = true;
    if (!uiGl_.init(err)) {
        close();
        return false;
    }

    // Takes the first joystick SDL knows as a game controller and stops there; others are ignored
    // while pad_ is set.
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
        if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
    return true;
}

// The order matters: the UI's and renderer's GL objects are released while the context still
// exists, the context goes before its window, and SDL_Quit comes last. Each handle is reset, so a
// second call does nothing harmful and open() can run again.
void Desktop::close() {
    if (sdlInit_) setSystemBackend(nullptr);
    // Done with or without a window, since pointer events can be queued and dispatched before
    // open().
    pointer_.cancel();
    if (imgui_) {
        uiGl_.release();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        imgui_ = false;
        font_ = nullptr;
    }
    if (pad_) SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    if (gl_) {
        renderer_.release();  // its GL objects go with the context
        SDL_GL_DeleteContext(gl_);
    }
    gl_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlInit_) SDL_Quit();
    sdlInit_ = false;
}

// Size in real pixels, for the GL viewport and readPixels; 0 without a window.
int Desktop::drawableWidth() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Desktop::drawableHeight() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

// Size in window units, the space mouse events arrive in. With no window, or one of zero size,
// UiLayout's own default size stays, so event handling before open() still has a size to scale by.
UiLayout Desktop::layout() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    UiLayout l;
    if (w > 0 && h > 0) l.width = static_cast<float>(w), l.height = static_cast<float>(h);
    return l;
}

void Desktop::toggleFullscreen() {
    if (!window_) return;
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Nothing is acted on here; the event waits for dispatchPointer. The id must be below
// UiPointer::kPointers, because it later indexes held_ and picks a bit in pointersHeld_. With a
// capacity of 64, moves stop being queued once 56 events wait, which leaves the last 8 places to
// presses and releases.
void Desktop::queuePointer(int id, Vec2 pos, PointerKind kind) {
    // Moves may be dropped when the queue is full, presses and releases never are.
    if (kind == PointerKind::Move && queue_.size() + 8 >= queue_.capacity()) return;
    if (queue_.size() == queue_.capacity()) queue_.erase(queue_.begin());
    queue_.push_back({id, pos, kind});
}

bool Desktop::pollEvents() {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // ImGui sees each event first, but does not consume it: the switch below handles the same
        // event regardless.
        if (imgui_) ImGui_ImplSDL2_ProcessEvent(&e);
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_KEYDOWN:
                // Key repeat is ignored, or holding F11 would flip the window back and forth. The
                // key still goes on to input_ afterwards.
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggleFullscreen();
                input_.handle(e);
                break;
            case SDL_KEYUP:
            case SDL_CONTROLLERAXISMOTION:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                input_.handle(e);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches arrive as finger events of their own.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                // A full-screen ad takes every press; a release still goes through, or a press made
                // before the ad came up would stay held.
                if (overlay_.kind != AdOverlay::None && e.type == SDL_MOUSEBUTTONDOWN) {
                    // The press is only noted here; adClose_ stays set until takeAdClose()
                    // collects it.
                    if (inAdClose({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}))
                        adClose_ = true;
                    break;
                }
                queuePointer(kMouseId, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                             e.type == SDL_MOUSEBUTTONDOWN ? PointerKind::Down : PointerKind::Up);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                // The position is kept even with no button down, but only a drag with the left
                // button becomes a queued event.
                mouse_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
                if (e.motion.state & SDL_BUTTON_LMASK) queuePointer(kMouseId, mouse_, PointerKind::Move);
                break;
            case SDL_MOUSEWHEEL:
                // Systems with reversed scrolling report flipped values; negating them gives one
                // direction throughout. Steps add up until dispatchPointer hands them to the
                // frame.
                wheel_ += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                if (overlay_.kind != AdOverlay::None && e.type == SDL_FINGERDOWN) break;
                UiLayout l = layout();
                // Folds SDL's finger ids into 1..kPointers-1. If kPointers were 5, finger id 6
                // would give 1 + 6 % 4 = 3.
                int id = 1 + static_cast<int>(e.tfinger.fingerId % (UiPointer::kPointers - 1));
                PointerKind k = e.type == SDL_FINGERDOWN ? PointerKind::Down
                                : e.type == SDL_FINGERUP ? PointerKind::Up
                                                         : PointerKind::Move;
                // SDL gives finger positions as 0..1 of the window, so they are scaled to the
                // window units the mouse uses: 0.5 across a 1280 wide window becomes 640.
                queuePointer(id, {e.tfinger.x * l.width, e.tfinger.y * l.height}, k);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // For an added controller `which` is a device index, as SDL_GameControllerOpen
                // wants; for a removed one it is an instance id, so the case below compares it
                // with the open pad's instance id.
                if (!pad_) pad_ = SDL_GameControllerOpen(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == e.cdevice.which) {
                    SDL_GameControllerClose(pad_);
                    pad_ = nullptr;
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // The releases happen elsewhere and are never sent here.
                    input_.releaseAll();
                    // Waiting events go as well, or a press queued just before the focus was lost
                    // would be dispatched afterwards and stay held.
                    queue_.clear();
                    pointer_.cancel();
                    if (onPointer) onPointer(3, 0, {}, {layout().width, layout().height});
                    pointersHeld_ = 0;
                    lead_ = -1;
                    spread_ = 0;
                }
                break;
            default:
                break;
        }
    }
    return open;
}

// Passing -1 excludes nobody, which is how a new lead is picked; passing the lead finds the
// pinch's second finger.
int Desktop::heldPointer(int other) const {
    for (int id = 0; id < UiPointer::kPointers; ++id)
        if (id != other && pointersHeld_ & 1u << id) return id;
    return -1;
}

// Events run in arrival order, so a press and a release within one frame both reach pointer_.
// Called from DesktopInput::sample, which may afterwards replace the held state and delta with the
// right stick's.
void Desktop::dispatchPointer(InputState& s) {
    UiLayout l = layout();
    Vec2 before = s.pointer;
    bool pressed = false;  // a tap within one frame still shows as held for that frame
    for (const PointerEvent& p : queue_) {
        if (onPointer) onPointer(static_cast<int>(p.kind), p.id, p.pos, {l.width, l.height});
        uint32_t bit = 1u << p.id;
        held_[p.id] = p.pos;
        if (p.kind == PointerKind::Down) {
            pointer_.press(p.id, p.pos, l);
            pointersHeld_ |= bit;
            pressed = true;
            if (lead_ < 0) lead_ = p.id;
        }
        if (p.kind == PointerKind::Up) {
            pointer_.release(p.id, p.pos, l);
            pointersHeld_ &= ~bit;
            // When the lead lifts, the lowest id still held takes over; with none left lead_
            // becomes -1 and the next press leads.
            if (p.id == lead_) lead_ = heldPointer(-1);
        }
        if (p.kind == PointerKind::Move) pointer_.move(p.id, p.pos, l);
        if (p.id == kMouseId) mouse_ = p.pos;
        // The first finger down steers the pointer: a second one joining does not make it jump.
        if (lead_ < 0 || p.id == lead_) s.pointer = l.toReference(p.pos);
    }
    queue_.clear();
    // Needed beside the assignment in the loop: a lead that took over on a release may have had no
    // event of its own this frame.
    if (lead_ >= 0) s.pointer = l.toReference(held_[lead_]);
    s.pointerHeld = pointersHeld_ != 0 || pressed;
    s.pointerDelta = {s.pointer.x - before.x, s.pointer.y - before.y};
    // Two fingers pinch: their spread opening or closing turns the wheel, and the pair drags nothing.
    int second = lead_ >= 0 ? heldPointer(lead_) : -1;
    float spread = 0;
    if (second >= 0) {
        Vec2 a = l.toReference(held_[lead_]), b = l.toReference(held_[second]);
        spread = std::hypot(a.x - b.x, a.y - b.y);
    }
    if (second >= 0) {
        // The first frame of a pinch has no earlier spread, so it only records one. After that,
        // fingers going from 200 to 280 reference pixels apart add 80 / 80 = 1 notch.
        if (spread_ > 0) wheel_ += (spread - spread_) / kPinchPerNotch;
        s.pointerDelta = {0, 0};
    }
    // Falls back to 0 once fewer than two pointers are held, so the next pinch starts afresh
    // instead of jumping from the old spread.
    spread_ = spread;
    s.scroll = wheel_;
    // Cleared after the handover so each notch counts in one frame only.
    wheel_ = 0;
    // The hit tests take window positions, so the reference position is converted back.
    Vec2 at = l.toScreen(s.pointer);
    s.pointerOverUI = buttonAt(at, l) != nullptr || sliderAt(at, l) != nullptr;
}

void Desktop::renderScene() {
    if (window_) renderer_.draw(drawableWidth(), drawableHeight());
}

void Desktop::renderUi() {
    if (!window_ || !imgui_) return;
    // Both backends start their frame before ImGui::NewFrame, which uses the display size and
    // input they supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    UiLayout l = layout();
    // Draw in window pixels; ImGui scales them to the drawable itself.
    painter_.draw(*ImGui::GetBackgroundDrawList(), font_, l);
    // Canvases and GUI go into the background list, ads and notices into the foreground list,
    // which ImGui draws last. A full-screen ad thus covers the game's UI, and a notice, added
    // later, lies over the ad.
    painter_.drawGui(*ImGui::GetBackgroundDrawList(), font_, l);
    drawAdOverlay(l);
    drawNotice(l);
    ImGui::Render();
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    uiGl_.draw(*ImGui::GetDrawData(), white.x, white.y, static_cast<float>(atlas.TexWidth),
               static_cast<float>(atlas.TexHeight));
}

namespace {
// The close box of a full-screen ad, top right, in window pixels.
ImVec2 adCloseMin(UiLayout l) {
    // Both corners are used for drawing and for hit testing, so the visible box and the clickable
    // one stay the same. In a 1280 wide window it spans x 1196 to 1256 and y 24 to 84.
    return {l.width - 84.0f, 24.0f};
}
ImVec2 adCloseMax(UiLayout l) {
    return {l.width - 24.0f, 84.0f};
}
}  // namespace

bool Desktop::inAdClose(Vec2 p) const {
    UiLayout l = layout();
    ImVec2 a = adCloseMin(l), b = adCloseMax(l);
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y;
}

void Desktop::drawAdOverlay(UiLayout l) {
    ImDrawList& dl = *ImGui::GetForegroundDrawList();
    const float w = l.width, h = l.height;
    char text[96];
    if (overlay_.banner && overlay_.kind == AdOverlay::None) {
        // Sized with the canvases (50 reference pixels tall), the text shrunk further if the
        // window is narrower than 16:9, so it never runs past the banner's ends.
        const char* ad = "Ad  |  Big Rig Parts: chrome for every cab";
        const float s = l.size(), tall = 50 * s, pad = 16 * s;
        const float y0 = overlay_.bannerTop ? 0 : h - tall, y1 = y0 + tall;
        dl.AddRectFilled({w * 0.25f, y0}, {w * 0.75f, y1}, IM_COL32(250, 250, 245, 235));
        float px = 22 * s;
        const float room = w * 0.5f - 2 * pad, wide = font_->CalcTextSizeA(px, FLT_MAX, 0, ad).x;
        // Text width grows in step with font size, so one scaling is enough: with 400 units of
        // room and text 500 wide at size 22, the size becomes 17.6.
        if (wide > room) px *= room / wide;
        dl.AddText(font_, px, {w * 0.25f + pad, y0 + (tall - px) * 0.5f}, IM_COL32(40, 40, 40, 255), ad);
    }
    if (overlay_.kind == AdOverlay::None) return;
    dl.AddRectFilled({0, 0}, {w, h}, IM_COL32(18, 22, 34, 250));
    const bool video = overlay_.kind == AdOverlay::Video;
    dl.AddText(font_, 54, {w * 0.5f - 260, h * 0.38f}, IM_COL32(255, 210, 60, 255),
               video ? "Rewarded video" : "Advertisement");
    if (video)
        std::snprintf(text, sizeof text, "Your reward in %d s",
                      static_cast<int>(std::ceil(overlay_.secondsLeft)));
    else
        std::snprintf(text, sizeof text, "Back to the road in %d s",
                      static_cast<int>(std::ceil(overlay_.secondsLeft)));
    dl.AddText(font_, 30, {w * 0.5f - 260, h * 0.38f + 80}, IM_COL32(230, 230, 230, 255), text);
    ImVec2 a = adCloseMin(l), b = adCloseMax(l);
    dl.AddRectFilled(a, b, IM_COL32(70, 70, 80, 255), 8);
    dl.AddText(font_, 36, {a.x + 19, a.y + 10}, IM_COL32(255, 255, 255, 255), "X");
}

void Desktop::drawNotice(UiLayout l) {
    std::string text = currentNotice();
    if (text.empty()) return;
    ImDrawList& dl = *ImGui::GetForegroundDrawList();
    // Measured with the same wrap width the text is drawn with below, or the box would not fit its
    // lines. Text 400 wide in a 1280 wide window gives a box from x 422 to 858, 18 of padding on
    // each side.
    ImVec2 size = font_->CalcTextSizeA(24, l.width * 0.8f, l.width * 0.8f, text.c_str());
    ImVec2 a{(l.width - size.x) * 0.5f - 18, 90}, b{(l.width + size.x) * 0.5f + 18, 90 + size.y + 20};
    dl.AddRectFilled(a, b, IM_COL32(20, 20, 24, 225), 10);
    dl.AddText(font_, 24, {a.x + 18, a.y + 10}, IM_COL32(255, 230, 140, 255), text.c_str(), nullptr,
               l.width * 0.8f);
}

void Desktop::present() {
    if (window_) SDL_GL_SwapWindow(window_);
}

// Reads the back buffer, whose contents are undefined after a swap, so call it after render() and
// before present(). Without a window it returns an empty image and a size of 0 by 0.
void Desktop::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) const {
    w = drawableWidth();
    h = drawableHeight();
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    if (w <= 0 || h <= 0) return;
    std::vector<uint8_t> flipped(rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    size_t row = static_cast<size_t>(w) * 4;
    // For a 720 pixel high image, output row 0 is copied from GL row 719.
    for (int y = 0; y < h; ++y)  // GL's first row is the bottom one
        std::copy_n(flipped.data() + (h - 1 - y) * row, row, rgba.data() + y * row);
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h, std::string& err) {
    // The size check keeps the encoder from reading past the end of the buffer. Rows are expected
    // tightly packed with the top one first, which is what readPixels produces.
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) {
        err = path + ": no image to write";
        return false;
    }
    // The last argument is the length of a row in bytes, four for each pixel.
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        err = path + ": cannot write the PNG";
        return false;
    }
    return true;
}

namespace {
// A binding's bit in DesktopInput's masks: three slots a control (two keys, one pad input). Keys are
// scancodes, so the layout of the keyboard does not move WASD.
constexpr int kSlots = 3;
static_assert(InputState::kControls * kSlots <= 32 && InputState::kControls <= 32, "the masks are 32 bits");
// Control 2's pad input is bit 2 * 3 + 2 = 8, and sample() gets the control back with 8 / 3 = 2.
int bindingBit(int control, int slot) {
    return control * kSlots + slot;
}
}  // namespace

void DesktopInput::setBinding(int i, bool down) {
    uint32_t bit = 1u << i;
    // Only the step from up to down is recorded. The release below leaves pressed_ alone, so a
    // quick tap survives until the next sample.
    if (down && !(down_ & bit)) pressed_ |= bit;
    down_ = down ? down_ | bit : down_ & ~bit;
}

// `which` goes unchecked: SDL reports only the controllers the desktop opened, and it opens one.
void DesktopInput::handle(const SDL_Event& e) {
    // Settings are looked up on each event, so a changed binding applies from the next one.
    const PlayerSettings& ps = PlayerSettings::current();
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;
            // While a new binding is being captured, the press is taken here and does not also
            // work a control.
            if (e.type == SDL_KEYDOWN && BindingCapture::offerKey(e.key.keysym.scancode)) break;
            // The loop does not stop at a match, so one key may drive several controls. A key
            // value of 0 marks an empty slot and is skipped.
            for (int c = 0; c < InputState::kControls; ++c)
                for (int k = 0; k < 2; ++k)
                    if (ps.bindings[c].keys[k] && ps.bindings[c].keys[k] == e.key.keysym.scancode)
                        setBinding(bindingBit(c, k), e.type == SDL_KEYDOWN);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.type == SDL_CONTROLLERBUTTONDOWN &&
                BindingCapture::offerPad({PadInput::Button, e.cbutton.button}))
                break;
            for (int c = 0; c < InputState::kControls; ++c)
                if (ps.bindings[c].pad == PadInput{PadInput::Button, e.cbutton.button})
                    setBinding(bindingBit(c, 2), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // The negative end is -32768, which gives slightly less than -1, hence the clamps.
            // Each event carries one axis; the others keep their last value.
            float v = e.caxis.value / 32767.0f;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick_ = clamp(v, -1, 1);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX) look_.x = clamp(v, -1, 1);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY) look_.y = clamp(v, -1, 1);
            const PadInput trigger{PadInput::Trigger, e.caxis.axis};
            const bool isTrigger = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
                                   e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
            const uint32_t bit = 1u << (isTrigger ? e.caxis.axis : 0);
            if (isTrigger) {
                const bool wasOn = triggers_ & bit;
                // The threshold depends on the present state: at 0.25 a pressed trigger stays
                // pressed, since that is above 0.2, while a released one stays released, being
                // below 0.3.
                const bool on = v > (wasOn ? kTriggerRelease : kTriggerPress);
                triggers_ = on ? triggers_ | bit : triggers_ & ~bit;
                // The trigger's bit is stored before this offer, so pulling it further is not
                // offered again as a new press.
                if (on && !wasOn && BindingCapture::offerPad(trigger)) break;
            }
            for (int c = 0; c < InputState::kControls; ++c)
                if (isTrigger && ps.bindings[c].pad == trigger) setBinding(bindingBit(c, 2), triggers_ & bit);
            break;
        }
        default:
            break;
    }
}

// mine_ is left as it is on purpose: the next sample needs it to see which controls to let go in
// the InputState.
void DesktopInput::releaseAll() {
    down_ = 0;
    pressed_ = 0;
    triggers_ = 0;
    stick_ = 0;
    look_ = {};
}

void DesktopInput::sample(InputState& s, double time) {
    // The first sample has no earlier time, so it uses a step of 0 and moves nothing.
    float dt = lastTime_ < 0 ? 0.0f : static_cast<float>(time - lastTime_);
    lastTime_ = time;
    // Adding pressed_ makes a key that went down and up since the last sample count as held for
    // this one.
    uint32_t live = down_ | pressed_;
    pressed_ = 0;
    uint32_t held = 0;
    for (int i = 0; i < InputState::kControls * kSlots; ++i)
        if (live & 1u << i) held |= 1u << (i / kSlots);
    const PlayerSettings& ps = PlayerSettings::current();
    auto bit = [](Control c) { return 1u << static_cast<int>(c); };
    // On-screen buttons held by a pointer steer and brake as their controls do (the touch arrows).
    const uint32_t touched = desktop_.pointer().heldControls();
    // Braking by key, pad or touch suspends the automatic throttle, as does a screen without the
    // accelerate control.
    if (ps.autoAccelerate && !((held | touched) & bit(Control::Brake)) &&
        controlOnScreen(Control::Accelerate))
        held |= bit(Control::Accelerate);
    for (int c = 0; c < InputState::kControls; ++c) {
        uint32_t bit = 1u << c;
        // Releases only what this source pressed: a script's press stays.
        if (held & bit)
            s.held[c] = true;
        else if (mine_ & bit)
            s.held[c] = false;
    }
    // Stored after the loop, which compares against the controls held at the previous sample.
    mine_ = held;

    // Keys ease the "device" tilt in and out; a stick sets it directly.
    auto on = [&](Control c) { return ((held | touched) & bit(c)) != 0; };
    // Left and right together cancel out to a target of 0.
    float target = (on(Control::Right) ? 1.0f : 0.0f) - (on(Control::Left) ? 1.0f : 0.0f);
    // At 0.015 seconds a frame the step is 0.015 / 0.3 = 0.05, so full tilt takes 20 frames.
    tilt_ = moveTowards(tilt_, target, dt / kTiltTime);
    float t = std::fabs(stick_) > ps.tiltDeadZone ? stick_ : tilt_;
    // Sensitivity may push the value past full: 0.8 at a sensitivity of 1.5 is 1.2, which the
    // clamp below cuts to 1.
    t *= ps.invertTilt ? -ps.tiltSensitivity : ps.tiltSensitivity;
    if (t != 0 || tilting_) s.acceleration.x = clamp(t, -1, 1);  // leaves a script's tilt alone
    // Remembers that a tilt was written, so the first sample back at rest still writes a 0. Later
    // ones leave the acceleration untouched.
    tilting_ = t != 0;

    // Must come before the right stick's part, because it overwrites pointerHeld, pointerDelta and
    // pointerOverUI.
    desktop_.dispatchPointer(s);
    // No finger or button down: a deflected right stick is a drag of the pointer where it rests.
    bool looking = std::fabs(look_.x) > kLookDeadZone || std::fabs(look_.y) > kLookDeadZone;
    if (looking && !s.pointerHeld) {
        s.pointerHeld = true;
        // Scaled by time so the speed does not depend on the frame rate: half travel for 0.02
        // seconds is 0.5 * 300 * 0.02 = 3 reference pixels.
        s.pointerDelta = {look_.x * kLookPixelsPerSecond * dt, look_.y * kLookPixelsPerSecond * dt};
        s.pointerOverUI = false;
    }
}

}  // namespace zv
