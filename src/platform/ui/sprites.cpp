/*
 * Paints a fixed set of icons in code, each as layers of shapes given by signed distance
 * functions. A painter hands Pixels::fill a distance and a colour; fill turns the distance at each
 * pixel centre into coverage and blends the colour over what earlier fills left, so the order of
 * fills is the stacking order. The table in entries() ties a name and size to a painter, and its
 * order defines the indices that indexOf() returns and paint() takes.
 */
#include "platform/ui/sprites.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace zv {

namespace {

struct P {
    float x, y;
};
struct Rgba {
    float r, g, b, a;
};

float len(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Signed distances in pixels: negative inside.
float circle(P p, P c, float r) {
    return len(p.x - c.x, p.y - c.y) - r;
}
float ring(P p, P c, float r, float halfWidth) {
    return std::fabs(circle(p, c, r)) - halfWidth;
}
float capsule(P p, P a, P b, float r) {
    float bx = b.x - a.x, by = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
    // The projection of p onto the segment, clamped so that beyond an end the distance is measured
    // to that end, which rounds the caps. The points a and b must differ, since their squared
    // distance is the divisor.
    float t = std::clamp((px * bx + py * by) / (bx * bx + by * by), 0.0f, 1.0f);
    return len(px - bx * t, py - by * t) - r;
}
float box(P p, P c, float hx, float hy, float round = 0) {
    // The half extents hx and hy include the rounding: the box shrinks by `round` here and the
    // result grows back by it. With hx 4, hy 2.5 and round 1, a point 4 right of the centre gives
    // dx = 1 and dy = -1.5, so 1 + 0 - 1 = 0, still on the edge.
    float dx = std::fabs(p.x - c.x) - hx + round, dy = std::fabs(p.y - c.y) - hy + round;
    return len(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) - round;
}
// A convex polygon, either winding; exact along the edges, which is all the edge smoothing needs.
float polygon(P p, std::initializer_list<P> pts) {
    const P* v = pts.begin();
    int n = static_cast<int>(pts.size());
    float area = 0;
    for (int i = 0; i < n; ++i) {
        const P& a = v[i];
        const P& b = v[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    // The sign of the summed cross products tells the winding; multiplying by it makes the edge
    // normals point outward for both.
    float sign = area > 0 ? 1.0f : -1.0f;
    float d = -1e9f;
    for (int i = 0; i < n; ++i) {
        const P& a = v[i];
        const P& b = v[(i + 1) % n];
        float ex = b.x - a.x, ey = b.y - a.y, l = len(ex, ey);
        // Outward normal of a counter-clockwise edge (y down flips what counter-clockwise looks like).
        float side = sign * ((p.x - a.x) * ey - (p.y - a.y) * ex) / l;
        // Inside, each edge distance is negative, and the largest belongs to the nearest edge.
        // Outside, at least one is positive, so the maximum is too.
        d = std::max(d, side);
    }
    return d;
}

class Pixels {
  public:
    Pixels(uint8_t* px, int stride, int w, int h) : px_(px), stride_(stride), w_(w), h_(h) {}

    template <class Dist, class Colour>
    void fill(Dist dist, Colour colourAt) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                P p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                // A centre right on the edge gets half coverage, one half a pixel inside gets all
                // of it, and one half a pixel outside gets none.
                float cover = std::clamp(0.5f - dist(p), 0.0f, 1.0f);  // one pixel of smoothing
                if (cover > 0) blend(x, y, colourAt(p), cover);
            }
    }
    template <class Dist>
    void fill(Dist dist, Rgba c) {
        fill(dist, [c](P) { return c; });
    }

  private:
    void blend(int x, int y, Rgba c, float cover) {
        uint8_t* d = px_ + (static_cast<size_t>(y) * stride_ + x) * 4;
        float sa = c.a * cover, da = d[3] / 255.0f;
        float oa = sa + da * (1 - sa);
        // A fully transparent colour over an empty pixel would otherwise divide by zero below.
        if (oa <= 0) return;
        // Colours are weighted by alpha and divided by the resulting alpha, because the buffer
        // holds straight alpha. An opaque colour half covering an empty pixel thus keeps its full
        // colour and stores alpha 128, so no dark fringe appears.
        auto mix = [&](float s, uint8_t dst) {
            float v = (s * sa + dst / 255.0f * da * (1 - sa)) / oa;
            return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
        };
        d[0] = mix(c.r, d[0]);
        d[1] = mix(c.g, d[1]);
        d[2] = mix(c.b, d[2]);
        d[3] = static_cast<uint8_t>(oa * 255 + 0.5f);
    }

    uint8_t* px_;
    int stride_, w_, h_;
};

constexpr Rgba kWhite{0.95f, 0.96f, 0.98f, 1};

void paintDial(Pixels& s) {
    const P c{80, 80};
    s.fill([&](P p) { return circle(p, c, 77); }, Rgba{0.06f, 0.07f, 0.10f, 0.82f});
    s.fill([&](P p) { return ring(p, c, 46, 0.8f); }, Rgba{1, 1, 1, 0.22f});
    // 24 marks, 15 degrees apart: the needle turns 1.5 degrees per unit, so one mark per 10 units.
    for (int i = 0; i < 24; ++i) {
        float a = static_cast<float>(i) * 15 * 3.14159265f / 180;
        // Angle 0 points up and grows clockwise, as y runs down: at i = 6 the angle is 90 degrees
        // and (sx, sy) is (1, 0), to the right.
        float sx = std::sin(a), sy = -std::cos(a);
        bool major = i % 3 == 0;
        float r0 = major ? 54.0f : 61.0f;
        P a0{c.x + sx * r0, c.y + sy * r0}, a1{c.x + sx * 69, c.y + sy * 69};
        s.fill([&](P p) { return capsule(p, a0, a1, major ? 2.0f : 1.2f); }, Rgba{0.9f, 0.92f, 0.95f, 1});
    }
    // The rim covers radii 74 to 78 and so hides the edge of the face at 77; the marks end before
    // it.
    s.fill([&](P p) { return ring(p, c, 76, 2); }, Rgba{0.80f, 0.84f, 0.90f, 1});
    s.fill([&](P p) { return circle(p, c, 5); }, Rgba{0.25f, 0.27f, 0.32f, 1});
}

// Points right from its base, whose centre (7, 7) is the pivot.
void paintNeedle(Pixels& s) {
    const Rgba red{0.96f, 0.22f, 0.16f, 1};
    s.fill(
        [](P p) {
            // The minimum of two distances is the union of the shapes. One fill for both keeps
            // their smoothed edges from being blended twice where they overlap.
            return std::min(circle(p, {7, 7}, 6), polygon(p, {{7, 2}, {82, 6.2f}, {82, 7.8f}, {7, 12}}));
        },
        red);
    s.fill([](P p) { return circle(p, {7, 7}, 2.5f); }, kWhite);
}

void paintClock(Pixels& s) {
    const P c{24, 27};
    s.fill([&](P p) { return circle(p, c, 14); }, Rgba{0.15f, 0.17f, 0.22f, 0.9f});
    // The rim's inner edge is at 13.5, just inside the face's radius of 14, so no gap shows
    // between them.
    s.fill([&](P p) { return ring(p, c, 16, 2.5f); }, kWhite);
    s.fill([](P p) { return std::min(box(p, {24, 6.5f}, 4, 2.5f, 1), box(p, {24, 10}, 1.6f, 2)); }, kWhite);
    s.fill([](P p) { return circle(p, {36.5f, 14.5f}, 2.6f); }, kWhite);
    s.fill(
        [&](P p) {
            // The hands reach 10 pixels up and 7 to the right, which reads as three o'clock.
            return std::min(capsule(p, c, {24, 17}, 1.6f), capsule(p, c, {31, 27}, 1.6f));
        },
        kWhite);
}

void paintCoin(Pixels& s) {
    const P c{24, 24};
    s.fill([&](P p) { return circle(p, c, 21); }, Rgba{0.93f, 0.68f, 0.13f, 1});
    s.fill([&](P p) { return circle(p, c, 16); }, Rgba{1.0f, 0.82f, 0.25f, 1});
    // Covers the seam between the two discs, from 15 to 17 pixels out.
    s.fill([&](P p) { return ring(p, c, 16, 1); }, Rgba{0.78f, 0.52f, 0.08f, 1});
    s.fill([&](P p) { return box(p, c, 3, 8, 1.5f); }, Rgba{0.85f, 0.58f, 0.1f, 1});
    s.fill([](P p) { return capsule(p, {15, 17}, {19, 13}, 2); }, Rgba{1, 0.95f, 0.7f, 0.8f});
}

void paintHeart(Pixels& s) {
    s.fill(
        [](P p) {
            // Two lobes and a triangle. The triangle's upper corners lie about 9.5 pixels from the
            // lobe centres, within the radius of 10, so they don't stick out of the outline.
            return std::min({circle(p, {17, 18}, 10), circle(p, {31, 18}, 10),
                             polygon(p, {{8.2f, 21.5f}, {39.8f, 21.5f}, {24, 41}})});
        },
        Rgba{0.92f, 0.16f, 0.24f, 1});
    s.fill([](P p) { return circle(p, {14, 15}, 3); }, Rgba{1, 0.6f, 0.65f, 0.7f});
}

void paintLock(Pixels& s) {
    s.fill(
        [](P p) {
            // The maximum of two distances is the intersection: only the part of the ring above y
            // = 21 remains. The straight legs start at y = 20 on the ring's centre line with the
            // same half width, so they join it; the body painted next hides their lower ends.
            float arch = std::max(ring(p, {24, 20}, 9, 2.5f), p.y - 21);
            return std::min(
                {arch, capsule(p, {15, 20}, {15, 26}, 2.5f), capsule(p, {33, 20}, {33, 26}, 2.5f)});
        },
        kWhite);
    s.fill([](P p) { return box(p, {24, 33}, 13, 10, 3); }, kWhite);
    s.fill(
        [](P p) {
            return std::min(circle(p, {24, 30}, 3), box(p, {24, 35}, 1.3f, 3));
        },
        Rgba{0.15f, 0.16f, 0.2f, 1});
}

void paintTick(Pixels& s) {
    s.fill(
        [](P p) {
            return std::min(capsule(p, {10, 25}, {20, 35}, 3.5f), capsule(p, {20, 35}, {38, 13}, 3.5f));
        },
        Rgba{0.25f, 0.85f, 0.4f, 1});
}

// A solid triangle pointing along (dx, dy).
void paintArrow(Pixels& s, float dx, float dy) {
    // Maps arrow coordinates to the sprite, with "across" perpendicular to the direction. (dx, dy)
    // must have length 1 or the arrow changes size. For up, (0, -1), the tip at(14, 0) becomes
    // (24, 10) and the base corners (8, 34) and (40, 34).
    auto at = [&](float along, float across) {
        return P{24 + along * dx - across * dy, 24 + along * dy + across * dx};
    };
    P tip = at(14, 0), a = at(-10, -16), b = at(-10, 16);
    s.fill([&](P p) { return polygon(p, {tip, a, b}); }, kWhite);
}

void paintFlag(Pixels& s) {
    s.fill([](P p) { return capsule(p, {10, 6}, {10, 44}, 1.8f); }, Rgba{0.85f, 0.85f, 0.9f, 1});
    s.fill(
        [](P p) {
            return box(p, {26, 17}, 14.5f, 10);
        },
        [](P p) {
            // The flag is 29 by 20 pixels, which gives four columns of 7.25 and three rows of
            // about 6.67. An odd sum of column and row is dark: the point (20.5, 10.5) is in
            // column 1, row 0.
            bool dark = (static_cast<int>((p.x - 11.5f) / 7.25f) + static_cast<int>((p.y - 7) / 6.67f)) % 2;
            return dark ? Rgba{0.08f, 0.08f, 0.1f, 1} : kWhite;
        });
}

void paintSpeaker(Pixels& s) {
    s.fill(
        [](P p) {
            return std::min(box(p, {13, 24}, 4, 6), polygon(p, {{13, 18}, {25, 9}, {25, 39}, {13, 30}}));
        },
        kWhite);
    s.fill(
        [](P p) {
            // Each wave is a ring around (24, 24), cut to the part right of x = 28.
            return std::min(std::max(ring(p, {24, 24}, 8, 1.6f), 28 - p.x),
                            std::max(ring(p, {24, 24}, 14, 1.6f), 28 - p.x));
        },
        kWhite);
}

void paintNote(Pixels& s) {
    s.fill(
        [](P p) {
            return std::min({circle(p, {15, 36}, 5), circle(p, {33, 32}, 5),
                             capsule(p, {19.5f, 36}, {19.5f, 12}, 1.5f),
                             capsule(p, {37.5f, 32}, {37.5f, 8}, 1.5f),
                             polygon(p, {{18, 10}, {39, 6}, {39, 11}, {18, 15}})});
        },
        kWhite);
}

// The on-screen steering wheel, upright: a rim, three spokes and the hub, with the top of the rim
// marked so a turn reads at a glance.
void paintSteeringWheel(Pixels& s) {
    const P c{48, 48};
    const Rgba rim{0.12f, 0.13f, 0.16f, 0.9f};
    s.fill([&](P p) { return ring(p, c, 40, 6); }, rim);
    // Narrower than the dark ring beneath by 1.5 pixels on each side, which leaves that ring
    // visible as an outline.
    s.fill([&](P p) { return ring(p, c, 40, 4.5f); }, Rgba{0.30f, 0.32f, 0.38f, 1});
    s.fill(
        [&](P p) {
            // The spokes end about 37 pixels out, past the rim's inner edge at 35.5, and share its
            // colour, so they merge with it. The hub painted next hides where they meet.
            return std::min({capsule(p, c, {c.x - 37, c.y + 4}, 3.5f), capsule(p, c, {c.x + 37, c.y + 4}, 3.5f),
                             capsule(p, c, {c.x, c.y + 37}, 3.5f)});
        },
        Rgba{0.30f, 0.32f, 0.38f, 1});
    s.fill([&](P p) { return circle(p, c, 11); }, Rgba{0.20f, 0.21f, 0.25f, 1});
    s.fill([&](P p) { return circle(p, c, 5); }, kWhite);
    s.fill([&](P p) { return box(p, {c.x, c.y - 40}, 3, 5.5f, 1.5f); }, Rgba{0.96f, 0.62f, 0.16f, 1});
}

// Painters use fixed pixel coordinates, so a new width or height does not scale the drawing; it
// only moves the bounds at which Pixels cuts it off.
struct Entry {
    SpriteInfo info;
    void (*paint)(Pixels&);
};

// A sprite's index is its position here, so a row inserted in the middle shifts the index of each
// one after it.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> e = {
        {{"dial", 160, 160}, paintDial},
        {{"needle", 84, 14}, paintNeedle},
        {{"clock", 48, 48}, paintClock},
        {{"coin", 48, 48}, paintCoin},
        {{"heart", 48, 48}, paintHeart},
        {{"lock", 48, 48}, paintLock},
        {{"tick", 48, 48}, paintTick},
        {{"arrow_right", 48, 48}, [](Pixels& s) { paintArrow(s, 1, 0); }},
        {{"arrow_left", 48, 48}, [](Pixels& s) { paintArrow(s, -1, 0); }},
        {{"arrow_up", 48, 48}, [](Pixels& s) { paintArrow(s, 0, -1); }},
        {{"arrow_down", 48, 48}, [](Pixels& s) { paintArrow(s, 0, 1); }},
        {{"flag", 48, 48}, paintFlag},
        {{"speaker", 48, 48}, paintSpeaker},
        {{"note", 48, 48}, paintNote},
        {{"steering_wheel", 96, 96}, paintSteeringWheel},
    };
    return e;
}

}  // namespace

// Copies the table's descriptions in the same order, so an index into this list is also valid for
// paint().
const std::vector<SpriteInfo>& Sprites::all() {
    static const std::vector<SpriteInfo> list = [] {
        std::vector<SpriteInfo> v;
        for (const Entry& e : entries())
            v.push_back(e.info);
        return v;
    }();
    return list;
}

int Sprites::indexOf(std::string_view name) {
    const auto& list = all();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return static_cast<int>(i);
    return -1;
}

const SpriteInfo* Sprites::find(std::string_view name) {
    int i = indexOf(name);
    // The list is not changed once built, so the pointer stays valid as long as the list itself.
    return i < 0 ? nullptr : &all()[static_cast<size_t>(i)];
}

void Sprites::paint(int index, uint8_t* rgba, int stride) {
    // Callers must handle the -1 of indexOf() before they come here.
    assert(index >= 0 && index < static_cast<int>(entries().size()) && "no such sprite");
    const Entry& e = entries()[static_cast<size_t>(index)];
    // Clears the sprite's own width in each row and leaves the rest of the stride alone, so
    // neighbours in a shared texture survive. Without it the fills would blend over old contents.
    for (int y = 0; y < e.info.height; ++y)
        std::fill_n(rgba + static_cast<size_t>(y) * stride * 4, e.info.width * 4, uint8_t{0});
    Pixels s(rgba, stride, e.info.width, e.info.height);
    e.paint(s);
}

}  // namespace zv
