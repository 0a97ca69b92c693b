#pragma once
// The canvases on screen: layout from the 1280x720 reference resolution, drawing through Dear ImGui,
// and pointer presses routed to buttons.
#include <string_view>
#include <vector>

#include "platform/input/input.h"
#include "platform/math/math.h"
#include "platform/object/object.h"

struct ImDrawList;
struct ImFont;
struct ImFontAtlas;

namespace zv {

class Button;
class Canvas;
class Slider;

constexpr float kRefWidth = 1280, kRefHeight = 720;

struct ScreenRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// Positions stretch with the window so corner widgets stay in their corners; sizes scale uniformly.
struct UiLayout {
    float width = kRefWidth, height = kRefHeight;
    float sx() const { return width / kRefWidth; }
    float sy() const { return height / kRefHeight; }
    float size() const { return sx() < sy() ? sx() : sy(); }
    Vec2 toScreen(Vec2 ref) const { return {ref.x * sx(), ref.y * sy()}; }
    Vec2 toReference(Vec2 screen) const { return {screen.x / sx(), screen.y / sy()}; }
    // An object's rect: centred on its position, its scale's x/y in reference pixels.
    ScreenRect rectOf(const Object& o) const;
};

// A rounded face: colour `top` at its top edge shading to `bottom` at its bottom, an optional rim of
// `rimWidth` pixels shading out to `rim` at the outline, and ImGui's soft edge a pixel wide where the
// list draws anti-aliased fills. One mesh, cut into pieces the software rasteriser fills cheaply: a
// quarter disc fanned from each corner's centre, the cross between them as five quads, then thin rings
// along the outline. ImGui's own fill fans the whole outline from one point and its outline is a
// stroke of three strips of its own; the rasteriser pays for each 4x4 block a triangle touches, so
// slivers and strips cost more than their area, and every extra layer costs a pass over the face.
struct UiFace {
    Color top, bottom;
    Color rim{0, 0, 0, 0};
    float rimWidth = 0;
};
void fillRoundedFace(ImDrawList& list, Vec2 topLeft, Vec2 bottomRight, const UiFace& face, float rounding);

// Active, enabled canvases that are not inside another canvas, by sort order (stable), into `out`.
void activeCanvases(std::vector<Canvas*>& out);

// The topmost clickable button under a screen point on a canvas that takes input, or null.
Button* buttonAt(Vec2 screen, const UiLayout& layout);
// The same for interactable sliders.
Slider* sliderAt(Vec2 screen, const UiLayout& layout);
// Whether a clickable button carrying the named control is on a canvas that takes input.
bool controlOnScreen(Control c);

// Presses and releases of up to kPointers pointers (mouse, fingers): down on press, up and click on a
// release over the button that was pressed. A press on a slider drags its value until the release.
class UiPointer {
  public:
    static constexpr int kPointers = 10;
    void press(int id, Vec2 screen, const UiLayout& layout);
    void release(int id, Vec2 screen, const UiLayout& layout);
    void move(int id, Vec2 screen, const UiLayout& layout);
    // A full click at one point, as a tap does.
    void click(Vec2 screen, const UiLayout& layout) {
        press(0, screen, layout);
        release(0, screen, layout);
    }
    // Releases every held button without clicking (focus lost, scene change).
    void cancel();
    // The named controls of the buttons held now, one bit a control.
    uint32_t heldControls() const;

  private:
    Ref<Button> pressed_[kPointers];
    Ref<Slider> dragged_[kPointers];
};

// Draws the canvases' widgets, then this frame's immediate-mode GUI commands, into an ImGui draw list.
// A widget turned about z (or flipped) is drawn turned about its centre, its text with it; the pivot
// of a needle is a parent object it hangs from. Hit tests ignore rotation.
class UiPainter {
  public:
    // Puts the built-in sprites into the font atlas before its texture is made, so images draw with
    // the texture the text uses. Without it, sprites draw as rects of their colour.
    void installSprites(ImFontAtlas& atlas);
    void draw(ImDrawList& list, ImFont* font, const UiLayout& layout);
    void drawGui(ImDrawList& list, ImFont* font, const UiLayout& layout);
    // The bold face of the same family, for buttons and titles; without it they use `font`.
    void setBoldFont(ImFont* bold) { bold_ = bold; }

  private:
    struct SpriteUv {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    void drawTree(ImDrawList& list, ImFont* font, const UiLayout& layout, const Object& o,
                  Quat parentRotation, bool parentTurned);
    const SpriteUv* sprite(std::string_view name) const;
    std::vector<Canvas*> canvases_;  // reused every frame
    std::vector<SpriteUv> sprites_;  // by built-in sprite index; empty until installed
    ImFont* bold_ = nullptr;
};

}  // namespace zv
