#include "platform/desktop/ui_layer.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/input/player_settings.h"
#include "platform/ui/gui.h"
#include "platform/ui/sprites.h"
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

bool turned(Quat q) {
    return std::fabs(q.x) > 1e-6f || std::fabs(q.y) > 1e-6f || std::fabs(q.z) > 1e-6f;
}

// Turns the vertices drawn since `from` about `centre` as `q` turns the canvas plane: the same map
// that places a turned parent's children, so a needle and what hangs from it stay together.
void turnVertices(ImDrawList& list, int from, ImVec2 centre, Quat q) {
    Vec3 ex = q * Vec3{1, 0, 0}, ey = q * Vec3{0, 1, 0};
    for (int i = from; i < list.VtxBuffer.Size; ++i) {
        ImVec2& p = list.VtxBuffer[i].pos;
        float dx = p.x - centre.x, dy = p.y - centre.y;
        p = {centre.x + ex.x * dx + ey.x * dy, centre.y + ex.y * dx + ey.y * dy};
    }
}

// The one look of every menu and the HUD: dark glassy panels with soft shadows, raised buttons that
// sink when pressed, grey when they cannot be used, and a gold padlock on what is still locked.
namespace look {
constexpr Color kPanel{0.07f, 0.09f, 0.13f, 0.88f};
constexpr Color kButton{0.14f, 0.19f, 0.27f, 0.94f};
constexpr Color kPressed{0.24f, 0.42f, 0.66f, 0.96f};
constexpr Color kDisabled{0.24f, 0.25f, 0.27f, 0.8f};
constexpr Color kLocked{0.3f, 0.13f, 0.12f, 0.95f};
constexpr Color kGold{1.0f, 0.78f, 0.2f, 1};
constexpr float kShadowAlpha = 0.32f;
constexpr float kPanelMin = 40;  // reference pixels: a plain image this big either way is a panel
}  // namespace look

}  // namespace

void fillRoundedFace(ImDrawList& list, Vec2 topLeft, Vec2 bottomRight, const UiFace& f, float rounding) {
    const ImVec2 a{topLeft.x, topLeft.y}, b{bottomRight.x, bottomRight.y};
    if ((f.top.a <= 0 && f.bottom.a <= 0) || b.x <= a.x || b.y <= a.y) return;
    const bool aa = (list.Flags & ImDrawListFlags_AntiAliasedFill) != 0;
    const float fringe = aa ? 0.5f : 0.0f;  // centred on the outline
    const float rimWidth = std::max(f.rimWidth, 0.0f);
    rounding = std::clamp(rounding, fringe + rimWidth, std::min(b.x - a.x, b.y - a.y) * 0.5f);
    constexpr int kPoints = 6;  // on each quarter circle
    // The outline's directions from each corner's centre (top left, top right, bottom right, bottom
    // left, clockwise on screen), the same for every face: worked out once.
    static const std::array<ImVec2, 4 * kPoints> kArc = [] {
        constexpr float kPi = 3.14159265f;
        const float start[4] = {kPi, 1.5f * kPi, 0, 0.5f * kPi};
        std::array<ImVec2, 4 * kPoints> d{};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < kPoints; ++i) {
                const float t = start[k] + 0.5f * kPi * static_cast<float>(i) / (kPoints - 1);
                d[static_cast<size_t>(k * kPoints + i)] = {std::cos(t), std::sin(t)};
            }
        return d;
    }();
    ImVec2 centre[4];
    for (int k = 0; k < 4; ++k)
        centre[k] = {k == 0 || k == 3 ? a.x + rounding : b.x - rounding,
                     k < 2 ? a.y + rounding : b.y - rounding};
    // Rings of outline points, innermost first: the face's edge, the rim's, the soft edge's outside.
    float radius[3];
    int rings = 0;
    if (rimWidth > 0) radius[rings++] = rounding - rimWidth;
    radius[rings++] = rounding - fringe;
    if (aa) radius[rings++] = rounding + fringe;
    const int outline = 4 * kPoints;
    list.PrimReserve(3 * 4 * (kPoints - 1) + 6 * 5 + 6 * outline * (rings - 1), 4 + outline * rings);
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    const float h = b.y - a.y;
    auto shade = [&](float y) {
        const float t = std::clamp((y - a.y) / h, 0.0f, 1.0f);
        return Color{f.top.r + (f.bottom.r - f.top.r) * t, f.top.g + (f.bottom.g - f.top.g) * t,
                     f.top.b + (f.bottom.b - f.top.b) * t, f.top.a + (f.bottom.a - f.top.a) * t};
    };
    const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
    for (const ImVec2& c : centre)
        list.PrimWriteVtx(c, uv, rgba(shade(c.y)));
    for (int ring = 0; ring < rings; ++ring) {
        const bool outside = aa && ring == rings - 1;
        const bool onRim = rimWidth > 0 && ring > 0;
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < kPoints; ++i) {
                const ImVec2 d = kArc[static_cast<size_t>(k * kPoints + i)];
                const ImVec2 p{centre[k].x + d.x * radius[ring], centre[k].y + d.y * radius[ring]};
                Color c = onRim ? f.rim : shade(p.y);
                if (outside) c.a = 0;
                list.PrimWriteVtx(p, uv, rgba(c));
            }
    }
    auto tri = [&](int i, int j, int k) {
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + j));
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + k));
    };
    auto quad = [&](int i, int j, int k, int l) {
        tri(i, j, k);
        tri(i, k, l);
    };
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i + 1 < kPoints; ++i)
            tri(k, 4 + k * kPoints + i, 4 + k * kPoints + i + 1);
    quad(0, 1, 2, 3);  // between the corners' centres
    for (int k = 0; k < 4; ++k) {  // along each side, from one corner's last point to the next's first
        const int n = (k + 1) % 4;
        quad(4 + k * kPoints + kPoints - 1, 4 + n * kPoints, n, k);
    }
    for (int ring = 0; ring + 1 < rings; ++ring)
        for (int i = 0; i < outline; ++i) {
            const int j = (i + 1) % outline, in = 4 + ring * outline, out = in + outline;
            quad(in + i, in + j, out + j, out + i);
        }
}

namespace {
// `c` a fraction `k` of the way to white, as white drawn over it at alpha k looks.
Color lighter(Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a + (1 - c.a) * k};
}

void fillRound(ImDrawList& list, ImVec2 a, ImVec2 b, Color c, float rounding = 0) {
    if (rounding < 1 || c.a <= 0) {
        if (c.a > 0) list.AddRectFilled(a, b, rgba(c));
        return;
    }
    fillRoundedFace(list, {a.x, a.y}, {b.x, b.y}, UiFace{c, c}, rounding);
}

ImU32 rgbaOf(Color c, float a) {
    return rgba({c.r, c.g, c.b, a});
}

// A padlock badge on the top left corner of `r`: a gold disc with a dark lock.
void padlock(ImDrawList& list, const ScreenRect& r, float s) {
    const float rad = std::max(9.0f, 13 * s);
    const ImVec2 c{r.x0 + rad * 0.55f, r.y0 + rad * 0.55f};
    list.AddCircleFilled({c.x, c.y + rad * 0.12f}, rad, IM_COL32(0, 0, 0, 80), 16);
    list.AddCircleFilled(c, rad, rgba(look::kGold), 16);
    const ImU32 dark = IM_COL32(40, 28, 10, 255);
    const float bw = rad * 0.95f, bh = rad * 0.7f;
    list.AddRectFilled({c.x - bw * 0.5f, c.y - bh * 0.15f}, {c.x + bw * 0.5f, c.y + bh * 0.85f}, dark,
                       rad * 0.12f);
    list.PathArcTo({c.x, c.y - bh * 0.15f}, bw * 0.3f, 3.14159f, 2 * 3.14159f, 10);
    list.PathStroke(dark, 0, std::max(1.5f, rad * 0.16f));
}

ImTextureID atlasTexture(ImFont* font) {
    return font && font->ContainerAtlas ? font->ContainerAtlas->TexID : ImTextureID{};
}
}  // namespace

void UiPainter::installSprites(ImFontAtlas& atlas) {
    const auto& all = Sprites::all();
    std::vector<int> ids;
    for (const SpriteInfo& s : all)
        ids.push_back(atlas.AddCustomRectRegular(s.width, s.height));
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsRGBA32(&px, &w, &h);  // packs the rects; the texture is made from these pixels later
    sprites_.assign(all.size(), SpriteUv{});
    if (!px) return;
    for (size_t i = 0; i < all.size(); ++i) {
        const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(ids[i]);
        if (!r->IsPacked()) continue;
        Sprites::paint(static_cast<int>(i), px + (static_cast<size_t>(r->Y) * w + r->X) * 4, w);
        ImVec2 a, b;
        atlas.CalcCustomRectUV(r, &a, &b);
        sprites_[i] = {a.x, a.y, b.x, b.y};
    }
}

const UiPainter::SpriteUv* UiPainter::sprite(std::string_view name) const {
    int i = Sprites::indexOf(name);
    if (i < 0 || static_cast<size_t>(i) >= sprites_.size()) return nullptr;
    const SpriteUv& uv = sprites_[static_cast<size_t>(i)];
    return uv.u1 > uv.u0 ? &uv : nullptr;
}

void activeCanvases(std::vector<Canvas*>& out) {
    out.clear();
    for (Handle h : Canvas::enabledList()) {
        auto* c = dynamic_cast<Canvas*>(resolveComponent(h));
        if (!c) continue;
        const Object& o = c->object();
        if (!o.destroyed() && o.activeInHierarchy() && c->enabled() && !insideCanvas(o)) out.push_back(c);
    }
    // By sort order, ties in the order the objects were made. Insertion sort: unlike std::sort it
    // takes no buffer from the heap, and there are a handful.
    auto before = [](const Canvas* a, const Canvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder
                                            : a->object().serial() < b->object().serial();
    };
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j)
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

uint32_t UiPointer::heldControls() const {
    uint32_t bits = 0;
    Control c;
    for (const auto& r : pressed_)
        if (const Button* b = r.get();
            b && b->held() && !b->control.empty() && controlFromName(b->control, c))
            bits |= 1u << static_cast<int>(c);
    return bits;
}

namespace {
bool controlInTree(const Object& o, const std::string& name) {
    if (!o.activeInHierarchy()) return false;
    if (auto* b = o.getComponent<Button>(); b && b->clickable() && b->control == name) return true;
    const Transform& t = o.transform();
    for (size_t i = 0; i < t.childCount(); ++i)
        if (controlInTree(t.child(i).object(), name)) return true;
    return false;
}
}  // namespace

bool controlOnScreen(Control c) {
    static std::vector<Canvas*> canvases;  // reused: runs every frame while auto-accelerate is on
    static std::string name;
    activeCanvases(canvases);
    name = controlName(c);
    for (Canvas* cv : canvases)
        if (cv->inputEnabled && controlInTree(cv->object(), name)) return true;
    return false;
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
    // Hard edges: a face's rim already marks its outline, and a soft fringe round every face, shadow
    // and bar is a ring of slivers the software rasteriser pays for (a sixth of the canvases' time)
    // for a difference hardly seen. Text keeps its own smoothing.
    const ImDrawListFlags flags = list.Flags;
    list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
    for (Canvas* c : canvases_)
        drawTree(list, font, layout, c->object(), Quat::identity(), false);
    list.Flags = flags;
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
        if (c.kind == GuiCommand::Texture) {
            if (const SpriteUv* uv = font ? sprite(text) : nullptr)
                list.AddImageQuad(atlasTexture(font), q[0], q[1], q[2], q[3], {uv->u0, uv->v0},
                                  {uv->u1, uv->v0}, {uv->u1, uv->v1}, {uv->u0, uv->v1}, rgba(c.color));
            else
                list.AddQuadFilled(q[0], q[1], q[2], q[3], rgba(c.color));
        }
        if (c.kind == GuiCommand::Window) {
            list.AddQuadFilled(q[0], q[1], q[2], q[3], rgba({0.08f, 0.1f, 0.14f, 0.85f * c.color.a}));
            list.AddQuad(q[0], q[1], q[2], q[3], rgba({1, 1, 1, 0.4f * c.color.a}));
        }
        if (font && c.kind == GuiCommand::Label) {
            float px = kGuiText * layout.size();
            const Affine2& m = c.matrix;
            if (m.a == 1 && m.b == 0 && m.d == 0 && m.e == 1) {
                list.AddText(font, px, q[0], rgba(c.color), text.data(), text.data() + text.size());
            } else {
                // Laid out upright at its own corner, then carried through the matrix glyph by glyph.
                Vec2 at = layout.toScreen({r.x, r.y});
                int first = list.VtxBuffer.Size;
                list.AddText(font, px, {at.x, at.y}, rgba(c.color), text.data(), text.data() + text.size());
                for (int i = first; i < list.VtxBuffer.Size; ++i) {
                    ImVec2& v = list.VtxBuffer[i].pos;
                    Vec2 s = layout.toScreen(m.apply(layout.toReference({v.x, v.y})));
                    v = {s.x, s.y};
                }
            }
        }
        if (font && c.kind == GuiCommand::Window && !text.empty()) {
            float px = kGuiText * layout.size();  // a window's title stays upright, centred on its top edge
            ImVec2 ts = font->CalcTextSizeA(px, 1e9f, 0, text.data(), text.data() + text.size());
            list.AddText(font, px, {(q[0].x + q[1].x - ts.x) * 0.5f, q[0].y + 2}, rgba(c.color), text.data(),
                         text.data() + text.size());
        }
    }
}

void UiPainter::drawTree(ImDrawList& list, ImFont* font, const UiLayout& layout, const Object& o,
                         Quat parentRotation, bool parentTurned) {
    if (!o.activeInHierarchy()) return;
    Quat rotation = parentRotation;
    bool isTurned = parentTurned;
    if (Quat local = o.transform().localRotation(); turned(local)) {
        rotation = parentTurned ? parentRotation * local : local;
        isTurned = turned(rotation);
    }
    const int firstVertex = list.VtxBuffer.Size;
    auto* button = o.getComponent<Button>();
    if (button && !button->enabled()) button = nullptr;
    ScreenRect r = layout.rectOf(o);
    const float s = layout.size();
    auto* img = o.getComponent<Image>();
    if (img && !img->enabled()) img = nullptr;
    // A plain image on a button is the button's own colour, not a flat rect over its art.
    const bool imageIsFace = button && img && img->sprite.empty();
    float textDrop = 0;  // a pressed button's face and label sink by this much
    if (button) {
        const bool contrast = PlayerSettings::current().highContrast;
        const float w = r.x1 - r.x0, h = r.y1 - r.y0;
        const float round = std::min(std::min(w, h) * 0.22f, 16 * s);
        // A button over the whole screen is a blocker behind a dialog: a plain veil, no art.
        const bool veil = w >= layout.width * 0.95f && h >= layout.height * 0.95f;
        const bool locked = o.name() == "Lock";
        Color face = imageIsFace ? img->color : locked ? look::kLocked : look::kButton;
        if (!button->interactable)
            face = {look::kDisabled.r, look::kDisabled.g, look::kDisabled.b, face.a * 0.85f};
        if (button->held()) face = look::kPressed, textDrop = 2 * s;
        if (veil) {
            if (face.a > 0.01f) fillRound(list, {r.x0, r.y0}, {r.x1, r.y1}, face);
        } else if (face.a > 0.01f) {
            // The shadow shows only below the face: a strip from where the face's corners round off.
            if (!button->held() && face.a > 0.4f)
                fillRound(list, {r.x0, r.y1 - round}, {r.x1, r.y1 + 4 * s},
                          {0, 0, 0, look::kShadowAlpha * face.a}, round);
            // Lit from above; the rim catches the light (high contrast: solid white, twice as thick).
            UiFace f{button->interactable && !button->held() ? lighter(face, 0.1f) : face, face};
            f.rim = lighter(face, contrast ? 1.0f : button->interactable ? 0.28f : 0.12f);
            f.rimWidth = std::max(1.0f, (contrast ? 3.0f : 1.5f) * s);
            fillRoundedFace(list, {r.x0, r.y0 + textDrop}, {r.x1, r.y1 + textDrop}, f, round);
        }
        if (locked) padlock(list, r, s);
    }
    if (img && !imageIsFace) {
        // Filled from the left edge; a sprite is cut at the same fraction.
        float fill = clamp01(img->fillAmount);
        float x1 = r.x0 + (r.x1 - r.x0) * fill;
        const SpriteUv* uv = img->sprite.empty() || !font ? nullptr : sprite(img->sprite);
        const float w = r.x1 - r.x0, h = r.y1 - r.y0;
        if (x1 > r.x0 && uv) {
            list.AddImage(atlasTexture(font), {r.x0, r.y0}, {x1, r.y1}, {uv->u0, uv->v0},
                          {uv->u0 + (uv->u1 - uv->u0) * fill, uv->v1}, rgba(img->color));
        } else if (x1 > r.x0 && !img->sprite.empty()) {
            fillRound(list, {r.x0, r.y0}, {x1, r.y1}, img->color);  // an unknown sprite: its rect
        } else if (x1 > r.x0 && w >= look::kPanelMin * s && h >= look::kPanelMin * s &&
                   (w < layout.width * 0.95f || h < layout.height * 0.95f)) {
            // A panel: rounded, lifted off what lies behind by a soft shadow, its edge catching light.
            const float round = std::min(14 * s, std::min(w, h) * 0.2f);
            if (img->color.a > 0.4f)
                fillRound(list, {r.x0 + 2 * s, r.y0 + 6 * s}, {x1 + 2 * s, r.y1 + 6 * s},
                          {0, 0, 0, look::kShadowAlpha * img->color.a}, round);
            UiFace f{img->color, img->color};
            if (img->color.a > 0.4f && fill >= 1)
                f.rim = lighter(img->color, 22 / 255.0f), f.rimWidth = std::max(1.0f, s);
            fillRoundedFace(list, {r.x0, r.y0}, {x1, r.y1}, f, round);
        } else if (x1 > r.x0) {
            // Bars and marks: rounded ends.
            fillRound(list, {r.x0, r.y0}, {x1, r.y1}, img->color, std::min(6 * s, std::min(w, h) * 0.5f));
        }
    }
    if (auto* sl = o.getComponent<Slider>(); sl && sl->enabled()) {
        float alpha = sl->interactable ? 1.0f : 0.45f;
        float cy = (r.y0 + r.y1) * 0.5f, half = std::max(2.0f, (r.y1 - r.y0) * 0.15f);
        float hx = r.x0 + (r.x1 - r.x0) * sl->normalized();
        fillRound(list, {r.x0, cy - half}, {r.x1, cy + half}, {0.1f, 0.13f, 0.18f, 0.8f * alpha}, half);
        fillRound(list, {r.x0, cy - half}, {hx, cy + half}, {0.35f, 0.6f, 0.95f, alpha}, half);
        list.AddCircleFilled({hx, cy}, (r.y1 - r.y0) * 0.45f, rgba({0.95f, 0.95f, 0.97f, 1}, alpha));
    }
    if (auto* t = o.getComponent<Text>(); t && t->enabled() && !t->text.empty() && font) {
        const PlayerSettings& ps = PlayerSettings::current();
        float px = t->size * layout.size() * ps.textScale;
        // Buttons and titles in the bold face of the same family.
        ImFont* face = bold_ && (button || t->size >= 30) ? bold_ : font;
        const char* begin = t->text.c_str();
        const char* end = begin + t->text.size();
        ImVec2 ts = face->CalcTextSizeA(px, 1e9f, 0, begin, end);
        float cx = (r.x0 + r.x1) * 0.5f, cy = (r.y0 + r.y1) * 0.5f + textDrop;
        float x = cx - ts.x * 0.5f;
        if (!button && t->alignment == 0) x = cx;
        if (!button && t->alignment == 2) x = cx - ts.x;
        const float a = button && !button->interactable ? 0.5f : 1;
        if (ps.highContrast) {
            // A solid dark backing and opaque text: readable over the road, the sky and the sun.
            float pad = 0.15f * px;
            fillRound(list, {x - pad, cy - ts.y * 0.5f - pad * 0.5f},
                      {x + ts.x + pad, cy + ts.y * 0.5f + pad * 0.5f}, Color{0, 0, 0, 235 / 255.0f}, pad);
            Color c = t->color;
            c.a = 1;
            list.AddText(face, px, {x, cy - ts.y * 0.5f}, rgba(c, a < 1 ? 0.7f : 1), begin, end);
        } else {
            // A soft drop under the letters keeps a label readable over the bright sky and road; a
            // button's own dark face needs none (and the rasteriser pays for every glyph twice).
            if (!button && t->color.a * a > 0.5f)
                list.AddText(face, px, {x + std::max(1.0f, s), cy - ts.y * 0.5f + std::max(1.0f, 1.5f * s)},
                             rgbaOf({0, 0, 0, 1}, 0.45f * t->color.a * a), begin, end);
            list.AddText(face, px, {x, cy - ts.y * 0.5f}, rgba(t->color, a), begin, end);
        }
    }
    if (isTurned) turnVertices(list, firstVertex, {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f}, rotation);
    const Transform& tr = o.transform();
    for (size_t i = 0; i < tr.childCount(); ++i)
        drawTree(list, font, layout, tr.child(i).object(), rotation, isTurned);
}

}  // namespace zv
