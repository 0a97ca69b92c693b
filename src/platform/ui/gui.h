#pragma once
// The immediate-mode GUI facade for onGUI calls: labels, textures, draggable windows, a colour and a
// 2D transform with save / restore and rotation around a pivot. Calls are recorded as draw commands
// in reference pixels (1280x720, y down); the desktop draws them after the canvases.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/math/math.h"

namespace zv {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// Row-major 2x3 affine map: x' = a*x + b*y + c, y' = d*x + e*y + f.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + c, d * p.x + e * p.y + f}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + b * o.d, a * o.b + b * o.e, a * o.c + b * o.f + c,
                d * o.a + e * o.d, d * o.b + e * o.e, d * o.c + e * o.f + f};
    }
};

struct GuiCommand {
    enum Kind { Texture, Label, Window } kind;
    Rect rect;  // reference pixels, before `matrix`
    Color color;
    Affine2 matrix;
    uint32_t textBegin = 0, textLength = 0;  // into Gui::text()
};

class Gui {
  public:
    static Color color();
    static void setColor(Color c);
    static const Affine2& matrix();
    static void setMatrix(const Affine2& m);
    // Saves and restores the matrix and the colour; an unmatched restore is ignored.
    static void pushState();
    static void popState();
    static void rotateAroundPivot(float degrees, Vec2 pivot);

    static void label(Rect r, std::string_view text);
    // A texture by name; without images it is drawn as a rect of the current colour.
    static void drawTexture(Rect r, std::string_view texture);
    // A window whose contents `body` draws in window coordinates; returns its rect, moved when the
    // pointer drags an area given to dragWindow inside the body.
    static Rect window(int id, Rect r, const std::function<void(int)>& body, std::string_view title);
    static void dragWindow(Rect area);

    // This frame's commands: recording in a new frame discards the last frame's.
    static const std::vector<GuiCommand>& commands();
    static std::string_view text(const GuiCommand& c);
    static void clear();
};

}  // namespace zv
