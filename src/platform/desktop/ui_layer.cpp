#include "platform/desktop/ui_layer.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>

#include "platform/ui/gui.h"
#include "platform/ui/widgets.h"

namespace zv {

ScreenRect UiLayout::rectOf(const Object& o) const {
    Vec3 p = o.transform().position();
    Vec3 s = o.transform().lossyScale();
    Vec2 c = toScreen({p.x, p.y});
    float hw = std::fabs(s.x) * size() * 0.5f, hh = std::fabs(s.y) * size() * 0.5f;
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

namespace {
bool insideCanvas(const Object& o) {
    for (Transform* t = o.transform().parent(); t; t = t->parent())
        if (t->object().getComponent<Canvas>()) return true;
    return false;
}

bool takesPointer(const Button& b) {
    return b.clickable();
}
bool takesPointer(const Slider& s) {
    return s.interactable && s.isActiveAndEnabled();
}

// Depth-first, in draw order: a later hit is drawn above an earlier one.
template <class W>
void hitTree(const Object& o, Vec2 p, const UiLayout& layout, W*& hit) {
    if (!o.activeInHierarchy()) return;
    if (auto* w = o.getComponent<W>(); w && takesPointer(*w) && layout.rectOf(o).contains(p)) hit = w;
    const Transform& t = o.transform();
    for (size_t i = 0; i < t.childCount(); ++i)
        hitTree(t.child(i).object(), p, layout, hit);
}

template <class W>
W* widgetAt(Vec2 screen, const UiLayout& layout) {
    static std::vector<Canvas*> canvases;  // reused: the pointer path runs every click
    activeCanvases(canvases);
    W* hit = nullptr;
    for (Canvas* c : canvases)
        if (c->inputEnabled) hitTree(c->object(), screen, layout, hit);
    return hit;
}

void dragTo(Slider& s, Vec2 screen, const UiLayout& layout) {
    ScreenRect r = layout.rectOf(s.object());
    if (r.x1 > r.x0) s.setNormalized((screen.x - r.x0) / (r.x1 - r.x0));
}

ImU32 rgba(Color c, float alphaScale = 1) {
    auto ch = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a * alphaScale));
}
}  // namespace

void activeCanvases(std::vector<Canvas*>& out) {
    out.clear();
    for (Object* o : Engine::current().objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        auto* c = o->getComponent<Canvas>();
        if (c && c->enabled() && !insideCanvas(*o)) out.push_back(c);
    }
    // Insertion sort: stable, and unlike std::stable_sort it takes no buffer from the heap.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j - 1]->sortOrder > out[j]->sortOrder; --j)
            std::swap(out[j - 1], out[j]);
}

Button* buttonAt(Vec2 screen, const UiLayout& layout) {
    return widgetAt<Button>(screen, layout);
}

Slider* sliderAt(Vec2 screen, const UiLayout& layout) {
    return widgetAt<Slider>(screen, layout);
}

void UiPointer::press(int id, Vec2 screen, const UiLayout& layout) {
    if (id < 0 || id >= kPointers) return;
    if (Button* held = pressed_[id].get()) held->pointerUp();
    pressed_[id] = nullptr;
    dragged_[id] = nullptr;
    if (Button* b = buttonAt(screen, layout)) {
        pressed_[id] = b;
        b->pointerDown();
    } else if (Slider* s = sliderAt(screen, layout)) {
        dragged_[id] = s;
        dragTo(*s, screen, layout);
    }
}

void UiPointer::move(int id, Vec2 screen, const UiLayout& layout) {
    if (id < 0 || id >= kPointers) return;
    if (Slider* s = dragged_[id].get(); s && takesPointer(*s)) dragTo(*s, screen, layout);
}

void UiPointer::release(int id, Vec2 screen, const UiLayout& layout) {
    if (id < 0 || id >= kPointers) return;
    move(id, screen, layout);
    dragged_[id] = nullptr;
    Button* b = pressed_[id].get();
    pressed_[id] = nullptr;
    if (!b) return;
    b->pointerUp();
    if (buttonAt(screen, layout) == b && b->clickable()) b->click();
}

void UiPointer::cancel() {
    for (auto& r : pressed_) {
        if (Button* b = r.get()) b->pointerUp();
        r = nullptr;
    }
    for (auto& r : dragged_)
        r = nullptr;
}

void UiPainter::draw(ImDrawList& list, ImFont* font, const UiLayout& layout) {
    activeCanvases(canvases_);
    for (Canvas* c : canvases_)
        drawTree(list, font, layout, c->object());
}

void UiPainter::drawGui(ImDrawList& list, ImFont* font, const UiLayout& layout) {
    constexpr float kGuiText = 16;  // reference pixels, the facade's default label size
    for (const GuiCommand& c : Gui::commands()) {
        const Rect& r = c.rect;
        Vec2 corners[4] = {
            {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
        ImVec2 q[4];
        for (int i = 0; i < 4; ++i) {
            Vec2 s = layout.toScreen(c.matrix.apply(corners[i]));
            q[i] = {s.x, s.y};
        }
        std::string_view text = Gui::text(c);
        if (c.kind == GuiCommand::Texture) list.AddQuadFilled(q[0], q[1], q[2], q[3], rgba(c.color));
        if (c.kind == GuiCommand::Window) {
            list.AddQuadFilled(q[0], q[1], q[2], q[3], rgba({0.08f, 0.1f, 0.14f, 0.85f * c.color.a}));
            list.AddQuad(q[0], q[1], q[2], q[3], rgba({1, 1, 1, 0.4f * c.color.a}));
        }
        if (c.kind == GuiCommand::Label || (c.kind == GuiCommand::Window && !text.empty())) {
            // Text is not rotated: it starts at the transformed top-left corner.
            float px = kGuiText * layout.size();
            ImVec2 at = q[0];
            if (c.kind == GuiCommand::Window) {
                ImVec2 ts = font ? font->CalcTextSizeA(px, 1e9f, 0, text.data(), text.data() + text.size())
                                 : ImVec2{};
                at = {(q[0].x + q[1].x - ts.x) * 0.5f, q[0].y + 2};
            }
            if (font) list.AddText(font, px, at, rgba(c.color), text.data(), text.data() + text.size());
        }
    }
}

void UiPainter::drawTree(ImDrawList& list, ImFont* font, const UiLayout& layout, const Object& o) {
    if (!o.activeInHierarchy()) return;
    auto* button = o.getComponent<Button>();
    if (button && !button->enabled()) button = nullptr;
    ScreenRect r = layout.rectOf(o);
    if (button) {
        float alpha = button->interactable ? 1.0f : 0.45f;
        Color fill = button->held() ? Color{0.32f, 0.42f, 0.58f, 0.9f} : Color{0.1f, 0.13f, 0.18f, 0.78f};
        float round = std::min(r.x1 - r.x0, r.y1 - r.y0) * 0.2f;
        list.AddRectFilled({r.x0, r.y0}, {r.x1, r.y1}, rgba(fill, alpha), round);
        list.AddRect({r.x0, r.y0}, {r.x1, r.y1}, rgba({1, 1, 1, 0.55f}, alpha), round, 0,
                     std::max(1.0f, 2 * layout.size()));
    }
    if (auto* img = o.getComponent<Image>(); img && img->enabled()) {
        // Filled from the left edge.
        float x1 = r.x0 + (r.x1 - r.x0) * clamp01(img->fillAmount);
        if (x1 > r.x0) list.AddRectFilled({r.x0, r.y0}, {x1, r.y1}, rgba(img->color));
    }
    if (auto* sl = o.getComponent<Slider>(); sl && sl->enabled()) {
        float alpha = sl->interactable ? 1.0f : 0.45f;
        float cy = (r.y0 + r.y1) * 0.5f, half = std::max(2.0f, (r.y1 - r.y0) * 0.15f);
        float hx = r.x0 + (r.x1 - r.x0) * sl->normalized();
        list.AddRectFilled({r.x0, cy - half}, {r.x1, cy + half}, rgba({0.1f, 0.13f, 0.18f, 0.8f}, alpha),
                           half);
        list.AddRectFilled({r.x0, cy - half}, {hx, cy + half}, rgba({0.35f, 0.6f, 0.95f, 1}, alpha), half);
        list.AddCircleFilled({hx, cy}, (r.y1 - r.y0) * 0.45f, rgba({0.95f, 0.95f, 0.97f, 1}, alpha));
    }
    if (auto* t = o.getComponent<Text>(); t && t->enabled() && !t->text.empty() && font) {
        float px = t->size * layout.size();
        const char* begin = t->text.c_str();
        const char* end = begin + t->text.size();
        ImVec2 ts = font->CalcTextSizeA(px, 1e9f, 0, begin, end);
        float cx = (r.x0 + r.x1) * 0.5f, cy = (r.y0 + r.y1) * 0.5f;
        float x = cx - ts.x * 0.5f;
        if (!button && t->alignment == 0) x = cx;
        if (!button && t->alignment == 2) x = cx - ts.x;
        list.AddText(font, px, {x, cy - ts.y * 0.5f},
                     rgba(t->color, button && !button->interactable ? 0.5f : 1), begin, end);
    }
    const Transform& tr = o.transform();
    for (size_t i = 0; i < tr.childCount(); ++i)
        drawTree(list, font, layout, tr.child(i).object());
}

}  // namespace zv
