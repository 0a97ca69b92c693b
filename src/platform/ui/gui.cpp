/*
 * Turns immediate-mode GUI calls into a per-frame list of draw commands, all held in one
 * function-local static. Each command copies the current colour and matrix and offsets its rect by
 * the enclosing window's origin, so later state changes don't affect it. The first record or read
 * in a new frame empties the list, while colour, matrix and drag carry over. A drag begun inside a
 * window's body moves that window from its next call on.
 */
#include "platform/ui/gui.h"

#include "platform/input/input.h"
#include "platform/object/engine.h"

namespace zv {

namespace {
struct State {
    Color color{1, 1, 1, 1};
    Affine2 matrix;
};
struct GuiData {
    GuiData() {
        commands.reserve(256);
        text.reserve(8192);
    }
    State state;
    State stack[16];
    int depth = 0;
    std::vector<GuiCommand> commands;
    std::vector<char> text;
    // Starts at a value no real frame count reaches, so the first call sees a new frame.
    uint64_t frame = ~0ull;
    Vec2 origin;  // window contents are relative to their window
    int windowId = -1;
    Rect* windowRect = nullptr;
    int dragging = -1;
};
GuiData& g() {
    static GuiData d;
    return d;
}

uint64_t currentFrame() {
    return Engine::exists() ? Engine::current().time().frameCount : 0;
}

void record(GuiCommand::Kind k, Rect r, std::string_view text) {
    GuiData& d = g();
    if (uint64_t f = currentFrame(); f != d.frame) {
        d.commands.clear();
        d.text.clear();
        d.frame = f;
    }
    GuiCommand c{k, {r.x + d.origin.x, r.y + d.origin.y, r.width, r.height}, d.state.color, d.state.matrix};
    // An offset, not a pointer, since the insert below may reallocate the buffer.
    c.textBegin = static_cast<uint32_t>(d.text.size());
    c.textLength = static_cast<uint32_t>(text.size());
    d.text.insert(d.text.end(), text.begin(), text.end());
    d.commands.push_back(c);
}
}  // namespace

Color Gui::color() {
    return g().state.color;
}
void Gui::setColor(Color c) {
    g().state.color = c;
}
const Affine2& Gui::matrix() {
    return g().state.matrix;
}
void Gui::setMatrix(const Affine2& m) {
    g().state.matrix = m;
}
void Gui::pushState() {
    GuiData& d = g();
    // Pushes beyond 16 are counted but not saved, which keeps pops paired: after 17 pushes the
    // first pop leaves the state alone and the second restores slot 15.
    if (d.depth < 16) d.stack[d.depth] = d.state;
    ++d.depth;
}
void Gui::popState() {
    GuiData& d = g();
    if (d.depth == 0) return;
    --d.depth;
    if (d.depth < 16) d.state = d.stack[d.depth];
}

void Gui::rotateAroundPivot(float degrees, Vec2 pivot) {
    float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    // Clockwise on screen for positive degrees, as y points down.
    Affine2 rot{cs, -sn, pivot.x - cs * pivot.x + sn * pivot.y,
                sn, cs,  pivot.y - sn * pivot.x - cs * pivot.y};
    // Multiplying on the left applies the rotation after the existing matrix, so the pivot is in
    // already transformed coordinates. With 90 degrees about (10, 0), the point (20, 0) lands on
    // (10, 10).
    g().state.matrix = rot * g().state.matrix;
}

void Gui::label(Rect r, std::string_view text) {
    record(GuiCommand::Label, r, text);
}

void Gui::drawTexture(Rect r, std::string_view texture) {
    record(GuiCommand::Texture, r, texture);
}

Rect Gui::window(int id, Rect r, const std::function<void(int)>& body, std::string_view title) {
    GuiData& d = g();
    // Moves the rect before recording it; the caller must pass the returned rect back next frame
    // to keep the move.
    if (d.dragging == id) {
        if (Input::pointerHeld()) {
            r.x += Input::state().pointerDelta.x;
            r.y += Input::state().pointerDelta.y;
        } else {
            d.dragging = -1;
        }
    }
    record(GuiCommand::Window, r, title);
    Vec2 saved = d.origin;
    int savedId = d.windowId;
    Rect* savedRect = d.windowRect;
    d.origin = {d.origin.x + r.x, d.origin.y + r.y};
    d.windowId = id;
    // Points at this call's parameter, so it is valid only while the body runs.
    d.windowRect = &r;
    if (body) body(id);
    d.origin = saved;
    d.windowId = savedId;
    d.windowRect = savedRect;
    return r;
}

void Gui::dragWindow(Rect area) {
    GuiData& d = g();
    if (d.windowId < 0 || !d.windowRect) return;
    Vec2 p = Input::pointer();
    Vec2 local{p.x - d.origin.x, p.y - d.origin.y};
    if (Input::pointerDown() && area.contains(local)) d.dragging = d.windowId;
}

const std::vector<GuiCommand>& Gui::commands() {
    GuiData& d = g();
    // Checked here too, so a frame that recorded nothing yields an empty list.
    if (currentFrame() != d.frame) {
        d.commands.clear();
        d.text.clear();
        d.frame = currentFrame();
    }
    return d.commands;
}

std::string_view Gui::text(const GuiCommand& c) {
    return {g().text.data() + c.textBegin, c.textLength};
}

void Gui::clear() {
    GuiData& d = g();
    d.commands.clear();
    d.text.clear();
    d.state = {};
    d.depth = 0;
    d.dragging = -1;
    d.origin = {};
}

}  // namespace zv
