// The renderer on the offscreen driver, read through its frame statistics: which lamps light the
// frame, what repeats is drawn in one call, and far copies take their simpler mesh.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>

#include <cstdlib>
#include <string>

#include "common/window_fixture.h"
#include "platform/render/model.h"
#include "platform/render/renderer.h"
#include "platform/render/visuals.h"

using namespace zv;

namespace {

class RendererFrames : public test::WindowFixture {
  protected:
    RendererFrames() { width = 320, height = 180; }
    const RenderStats& draw() {
        frames(1);
        desktop.renderScene();
        return desktop.renderer().stats();
    }
    // The frame drawn and read back, its pixels RGBA from the top row down.
    struct Shot {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        float focal = 0;  // pixels a metre spans one metre ahead, at the cameras' 60 degrees
        const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    };
    Shot shoot() {
        draw();
        Shot s;
        desktop.readPixels(s.px, s.w, s.h);
        s.focal = 0.5f * static_cast<float>(s.h) / std::tan(30.0f * 3.14159265f / 180.0f);
        return s;
    }
};

struct LampCase {
    const char* what;
    bool night;
    int cullingMask;
    int lit;
};

void PrintTo(const LampCase& c, std::ostream* os) {
    *os << c.what;
}

class RendererLamps : public RendererFrames, public ::testing::WithParamInterface<LampCase> {};

// By day the sun drowns a lamp; at night it lights the road unless its mask lights nothing (a car's
// brake lamps and indicators glow without lighting anything).
TEST_P(RendererLamps, LightTheFrameOnlyAtNightAndOnlyWithAMask) {
    const LampCase& c = GetParam();
    build(std::string(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "position": [0, 2, -10], "components": [{"type": "Camera"}]},
        {"name": "Env", "components": [{"type": "Environment", "lampsOn": )") +
          (c.night ? "true" : "false") + R"(}]},
        {"name": "Road", "scale": [20, 1, 60], "components": [{"type": "MeshRenderer", "mesh": "plane"}]},
        {"name": "Lamp", "position": [0, 3, 5], "components": [
            {"type": "MeshRenderer", "mesh": "box"},
            {"type": "Light", "range": 12, "cullingMask": )" +
          std::to_string(c.cullingMask) + R"(}]}]})");
    EXPECT_EQ(draw().lights, c.lit);
}

INSTANTIATE_TEST_SUITE_P(Table, RendererLamps,
                         ::testing::Values(LampCase{"day", false, -1, 0}, LampCase{"night", true, -1, 1},
                                           LampCase{"night, lighting nothing", true, 0, 0},
                                           LampCase{"day, lighting nothing", false, 0, 0}));

}  // namespace

namespace {

// What repeats is one draw call: a model's copies from many road pieces' scatters and from mesh
// renderers are drawn together, near and far meshes apart.
TEST_F(RendererFrames, AModelsCopiesFromManyPiecesAreOneDrawCall) {
    auto calls = [&](int pieces) {
        TearDown();
        SetUp();
        std::string objects = R"({"name": "Cam", "tag": "MainCamera", "position": [0, 2, -10],
                                   "components": [{"type": "Camera"}]},
                                  {"name": "Env", "components": [{"type": "Environment"}]})";
        for (int i = 0; i < pieces; ++i)
            objects += R"(, {"name": "Piece", "position": [0, 0, )" + std::to_string(i * 30) +
                       R"(], "components": [{"type": "Scatter", "models": ["guard_rail"], "spacing": 6,
                          "x": [5.35, 5.35], "sides": 2, "length": 30, "castShadows": false}]})";
        build("{\"objects\": [" + objects + "]}");
        return draw().drawCalls;
    };
    const int one = calls(1);
    EXPECT_GT(one, 1) << "the rails and the sky";
    // Out to 180 m the far rails take their sparse mesh: one call more, and no more for more pieces.
    const int six = calls(6);
    EXPECT_LE(six, one + 1);
    EXPECT_EQ(calls(12), six);
}

}  // namespace

namespace {

// The sun's shadow on the ground, at the two qualities that draw it: the ground under a box is darker
// than the ground beside it; with shadows off it is not. The ground is a field 400 m across, or a
// road piece's 90 m of asphalt.
class RendererShadows : public RendererFrames, public ::testing::WithParamInterface<int> {
  protected:
    // A fresh scene at `quality`: a camera looking down at the ground at 45 degrees, the sun overhead,
    // and `objects`.
    void buildSunlit(int quality, const std::string& objects) {
        TearDown();
        SetUp();
        store->setInt("graphicsQuality", quality);
        build(R"({"objects": [
            {"name": "Cam", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0],
             "components": [{"type": "Camera"}]},
            {"name": "Env", "components": [{"type": "Environment", "sunDirection": [0, -1, 0.001],
                                            "shadowStrength": 0.9, "fogStart": 500, "fogEnd": 900}]},
            )" +
              objects + "]}");
    }
};

TEST_P(RendererShadows, FallOnTheGroundUnderACaster) {
    const int quality = GetParam();
    for (const char* size : {"400", "90"}) {
        buildSunlit(quality, std::string(R"({"name": "Ground", "scale": [)") + size + ", 1, " + size + R"(],
             "components": [{"type": "MeshRenderer", "mesh": "plane", "color": [1, 1, 1, 1]}]},
            {"name": "Caster", "position": [0, 3, 0], "scale": [2, 1, 2],
             "components": [{"type": "MeshRenderer", "mesh": "box", "color": [0.2, 0.2, 0.8, 1]}]})");
        frames(1);
        desktop.renderScene();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        desktop.readPixels(px, w, h);
        auto lum = [&](int x, int y) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            return p[0] + p[1] + p[2];
        };
        const int under = lum(w / 2, h / 2), beside = lum(w / 2 + w / 4, h / 2);
        if (quality == 0)
            EXPECT_NEAR(under, beside, 12) << "no shadows at low quality, ground " << size << " m";
        else
            EXPECT_LT(under, beside - 60) << "quality " << quality << ", ground " << size << " m";
    }
}

// A slab lying on the ground (the road's asphalt, a box whose top is the ground's level) casts
// nothing: pressed onto the ground it would darken itself and hide every other shadow on it.
TEST_P(RendererShadows, NoneFromWhatLiesFlatOnTheGround) {
    const int quality = GetParam();
    store->setInt("graphicsQuality", quality);
    auto slabLum = [&](bool caster) {
        buildSunlit(quality, std::string(R"({"name": "Ground", "scale": [400, 1, 400],
             "components": [{"type": "MeshRenderer", "mesh": "plane", "color": [0.2, 0.2, 0.2, 1]}]},
            {"name": "Asphalt", "position": [0, -0.05, 0], "scale": [40, 0.1, 40],
             "components": [{"type": "MeshRenderer", "mesh": "box", "color": [1, 1, 1, 1],
                             "castShadows": )") +
                                 (caster ? "true" : "false") + "}]}");
        EXPECT_EQ(draw().shadowDrawCalls, 0) << "quality " << quality;
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        desktop.readPixels(px, w, h);
        const uint8_t* p = &px[(static_cast<size_t>(h / 2) * w + w / 2) * 4];
        return p[0] + p[1] + p[2];
    };
    EXPECT_NEAR(slabLum(true), slabLum(false), 6) << "quality " << quality;
}

INSTANTIATE_TEST_SUITE_P(Qualities, RendererShadows, ::testing::Values(0, 1, 2));

}  // namespace

namespace {

// A thing too small to cover more than a pixel or two is left out (each copy costs the software
// rasteriser its vertices whatever its size); a glowing one keeps its dot further off. The window is
// 320x180: a 0.3 m box is about 40 / d pixels across its radius at d metres.
struct TinyCase {
    const char* what;
    float distance;
    bool glows;
    int drawn;
};

void PrintTo(const TinyCase& c, std::ostream* os) {
    *os << c.what;
}

class RendererTiny : public RendererFrames, public ::testing::WithParamInterface<TinyCase> {};

TEST_P(RendererTiny, LeavesOutWhatCoversNoPixel) {
    const TinyCase& c = GetParam();
    build(std::string(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "farClip": 2000}]},
        {"name": "Env", "components": [{"type": "Environment", "fogStart": 1500, "fogEnd": 1900}]},
        {"name": "Lamp", "position": [0, 0, )") +
          std::to_string(c.distance) + R"(], "scale": [0.3, 0.3, 0.3],
         "components": [{"type": "MeshRenderer", "mesh": "box", "emissive": )" +
          (c.glows ? "true" : "false") + R"(}]}]})");
    EXPECT_EQ(draw().instances, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Table, RendererTiny,
                         ::testing::Values(TinyCase{"near", 10, false, 1}, TinyCase{"far", 50, false, 0},
                                           TinyCase{"far, glowing", 50, true, 1},
                                           TinyCase{"very far, glowing", 120, true, 0}));

}  // namespace

namespace {

// Fog by distance. Something of a few metres takes it at its corners; a long mesh (a road piece's
// shoulders, a hill) takes it per pixel, or its near part would be fogged by its far end. A white
// wall 160 m long runs away to the right of the camera, and white boxes stand to the left, in a black
// fog from 150 m to 250 m; the sun overhead lights their sides alike.
TEST_F(RendererFrames, FogFollowsTheDistanceAlongALongMeshAndOnSmallOnes) {
    build(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "position": [0, 2, 0], "components": [{"type": "Camera"}]},
        {"name": "Env", "components": [{"type": "Environment", "sky": [0, 0, 0, 1], "fog": [0, 0, 0, 1],
                                        "sunDirection": [0, -1, 0.001], "fogStart": 150, "fogEnd": 250}]},
        {"name": "Wall", "position": [20, 2, 90], "scale": [0.2, 4, 160],
         "components": [{"type": "MeshRenderer", "mesh": "box", "color": [1, 1, 1, 1], "castShadows": false}]},
        {"name": "Box", "position": [-20, 2, 200], "scale": [6, 6, 6],
         "components": [{"type": "MeshRenderer", "mesh": "box", "color": [1, 1, 1, 1], "castShadows": false}]},
        {"name": "FarBox", "position": [-20, 2, 300], "scale": [6, 6, 6],
         "components": [{"type": "MeshRenderer", "mesh": "box", "color": [1, 1, 1, 1], "castShadows": false}]}]})");
    const Shot shot = shoot();
    // A point x metres aside at depth z is f x / z pixels from the centre (a pixel spans metres of the
    // far wall: these are where the pixels' centres are).
    auto lum = [&](float x, float z) {
        const int sx = static_cast<int>(std::lround(static_cast<float>(shot.w) * 0.5f + shot.focal * x / z));
        const uint8_t* p = shot.at(sx, shot.h / 2);
        return p[0] + p[1] + p[2];
    };
    const int at40 = lum(20, 40);
    ASSERT_GT(at40, 150) << "the wall is lit";
    EXPECT_NEAR(lum(20, 140), at40, at40 * 0.05) << "no fog before 150 m, all along the wall";
    EXPECT_NEAR(lum(20, 170), at40 * 0.8, at40 * 0.06) << "a fifth of the fog at 170 m";
    EXPECT_NEAR(lum(-20, 197), at40 * 0.53, at40 * 0.08) << "about half fog on the box at 197 m";
    EXPECT_LT(lum(-20, 297), 12) << "all fog beyond 250 m";
}

}  // namespace

namespace {

// The ground's flat layers are drawn first and with no depth test, so their order is their height:
// a field under a road piece's asphalt under its line, all three the same plane mesh, their origins
// in neither order of distance (the asphalt's nearest, the line's furthest). Seen from above at 45
// degrees: asphalt in the middle, the line 2.5 m aside, the field beyond the asphalt's edge.
TEST_F(RendererFrames, TheGroundsLayersLieOverOneAnotherByHeight) {
    build(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0],
         "components": [{"type": "Camera"}]},
        {"name": "Env", "components": [{"type": "Environment", "sunDirection": [0, -1, 0.001],
                                        "fogStart": 500, "fogEnd": 900}]},
        {"name": "Line", "position": [2.5, 0.015, 60], "scale": [1, 1, 200],
         "components": [{"type": "MeshRenderer", "mesh": "plane", "color": [0, 0, 1, 1], "castShadows": false}]},
        {"name": "Asphalt", "position": [0, 0, 10], "scale": [10, 1, 60],
         "components": [{"type": "MeshRenderer", "mesh": "plane", "color": [0, 1, 0, 1], "castShadows": false}]},
        {"name": "Field", "position": [0, -0.12, 30], "scale": [400, 1, 400],
         "components": [{"type": "MeshRenderer", "mesh": "plane", "color": [1, 0, 0, 1], "castShadows": false}]}]})");
    const Shot shot = shoot();
    // Metres aside on the ground where the view's axis meets it, 14.1 m off.
    auto at = [&](float x) {
        return shot.at(shot.w / 2 + static_cast<int>(shot.focal * x / 14.14f), shot.h / 2);
    };
    struct Case {
        const char* what;
        float x;
        int channel;
    };
    for (const Case& c : {Case{"asphalt", 0, 1}, Case{"line", 2.5f, 2}, Case{"field", 8, 0}}) {
        const uint8_t* p = at(c.x);
        for (int k = 0; k < 3; ++k)
            if (k == c.channel)
                EXPECT_GT(p[k], 60) << c.what;
            else
                EXPECT_LT(p[k], p[c.channel] / 3) << c.what << ", channel " << k;
    }
}

// Nothing is tested against the ground's layers, so what a prop sinks into the ground is cut off
// where it is laid: a wheel scattered with its axle on the ground shows its upper half only. The
// camera looks level from 1 m up, 4 m back: the ground meets the tyre's front 3.68 m off.
TEST_F(RendererFrames, WhatAPropSinksIntoTheGroundStaysHidden) {
    build(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "position": [0, 1, -4], "components": [{"type": "Camera"}]},
        {"name": "Env", "components": [{"type": "Environment", "sunDirection": [0, -1, 0.001],
                                        "fogStart": 500, "fogEnd": 900}]},
        {"name": "Field", "scale": [400, 1, 400],
         "components": [{"type": "MeshRenderer", "mesh": "plane", "color": [1, 0, 0, 1], "castShadows": false}]},
        {"name": "Props", "components": [{"type": "Scatter", "models": ["wheel_car"], "x": [0, 0], "length": 1,
                                          "castShadows": false}]}]})");
    const Shot shot = shoot();
    const int meets = shot.h / 2 + static_cast<int>(std::lround(shot.focal / 3.68f));
    auto field = [&](int y) {
        const uint8_t* p = shot.at(shot.w / 2, y);
        return p[0] > 60 && p[0] > 2 * (p[1] + p[2]);
    };
    ASSERT_FALSE(field(meets - 3)) << "the tyre above the ground";
    for (int y = meets + 2; y < shot.h; ++y)
        EXPECT_TRUE(field(y)) << "row " << y << ", " << y - meets << " below where the tyre meets the ground";
}

}  // namespace

namespace {

// Ground-sized meshes whose facets are lit alike at every corner hand their colour on flat; a smooth
// one keeps its colour interpolated. A sphere 300 m across, lit from the left, fills the view: along
// the middle row its shading changes by small steps, without the jumps of facets.
TEST_F(RendererFrames, ABigSmoothMeshStaysSmoothlyShaded) {
    build(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "position": [0, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "Env", "components": [{"type": "Environment", "sky": [0, 0, 0, 1], "fog": [0, 0, 0, 1],
                                        "sunDirection": [1, 0, 0.3], "fogStart": 1000, "fogEnd": 2000}]},
        {"name": "Hill", "position": [0, 0, 300], "scale": [300, 300, 300],
         "components": [{"type": "MeshRenderer", "mesh": "sphere", "color": [1, 1, 1, 1], "castShadows": false}]}]})");
    const Shot shot = shoot();
    // Within 25 degrees of the middle: on the sphere, which spans 30 degrees either way.
    const int reach = static_cast<int>(shot.focal * std::tan(25.0f * 3.14159265f / 180.0f));
    int steepest = 0, brightest = 0;
    for (int x = shot.w / 2 - reach; x < shot.w / 2 + reach; ++x) {
        const uint8_t *a = shot.at(x, shot.h / 2), *b = a + 4;
        brightest = std::max(brightest, static_cast<int>(a[0]));
        steepest = std::max(steepest, std::abs(a[0] - b[0]));
    }
    ASSERT_GT(brightest, 120) << "the sunlit side";
    EXPECT_LT(steepest, 6) << "no facets";
}

}  // namespace

namespace {

// The sky's dome reaches a little below the horizon and fades there into the fog's colour, which the
// frame is cleared to: where the ground ends short of the horizon there is no line between the two.
// A camera looks level into an empty world under a blue zenith, a red horizon and a green fog.
TEST_F(RendererFrames, TheSkyFadesIntoTheFogBelowTheHorizonWithoutASeam) {
    build(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "position": [0, 2, 0], "components": [{"type": "Camera"}]},
        {"name": "Env", "components": [{"type": "Environment", "sky": [0, 0, 1, 1], "horizon": [1, 0, 0, 1],
                                        "fog": [0, 1, 0, 1], "sunDirection": [0, -1, 0.001], "sunSize": 0,
                                        "sunGlow": 0}]}]})");
    const Shot shot = shoot();
    const int w = shot.w, h = shot.h;
    // The middle of row y, and the row `deg` degrees below the horizon (above, if negative).
    auto row = [&](int y) {
        const uint8_t* p = shot.at(w / 2, y);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    auto at = [&](float deg) {
        return row(static_cast<int>(
            std::lround(static_cast<float>(h) * 0.5f + shot.focal * std::tan(deg * 3.14159265f / 180.0f))));
    };
    auto [r1, g1, b1] = at(-1);
    EXPECT_GT(r1, 150) << "just over the horizon: its colour";
    EXPECT_GT(b1, 20) << "rising into the zenith's";
    auto [r2, g2, b2] = at(1);
    EXPECT_GT(r2, 60) << "just under the horizon: the horizon's colour fading";
    EXPECT_GT(g2, 60) << "into the fog's";
    EXPECT_LT(b2, 8);
    // Either side of where the dome ends, and well below it: the fog's colour, with no step between.
    // Row by row from just under the horizon to well below the dome's end: the colour changes
    // smoothly (a band 2 degrees deep spans about 5 rows here), with no step where the dome ends.
    const int from = h / 2 + 1,
              to = h / 2 + static_cast<int>(shot.focal * std::tan(6 * 3.14159265f / 180.0f));
    int steepest = 0;
    for (int y = from; y < to; ++y) {
        auto a = row(y), b = row(y + 1);
        steepest = std::max(steepest, std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]));
    }
    EXPECT_LT(steepest, 150) << "no seam where the dome ends";
    auto [r5, g5, b5] = at(6);
    EXPECT_LT(r5, 6);
    EXPECT_GT(g5, 248);
    EXPECT_LT(b5, 6);
}

}  // namespace

namespace {

// Which mesh a prop is drawn from, by its distance: a thin long rail takes its sparse mesh from
// under a hundred metres; a far hill or dune, its sides as big as its length, keeps its own mesh
// wherever it stands (a sparse one would turn its outline on the horizon into a pyramid's).
struct MeshAtCase {
    const char* model;
    float distance;
    bool own;  // drawn from its own mesh, not the sparse one
};

void PrintTo(const MeshAtCase& c, std::ostream* os) {
    *os << c.model << " at " << c.distance << " m";
}

class RendererMeshAt : public RendererFrames, public ::testing::WithParamInterface<MeshAtCase> {};

TEST_P(RendererMeshAt, FollowsTheDistanceAndTheProp) {
    const MeshAtCase& c = GetParam();
    std::string err;
    auto m = loadModel(ZV_CONTENT_DIR, c.model, err);
    ASSERT_NE(m, nullptr) << err;
    ModelMesh own;
    buildModelMesh(*m, own);
    build(std::string(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "position": [0, 3, 0], "components": [{"type": "Camera", "farClip": 2000}]},
        {"name": "Env", "components": [{"type": "Environment", "fogStart": 1500, "fogEnd": 1900}]},
        {"name": "Prop", "position": [0, 0, )") +
          std::to_string(c.distance) + R"(], "components": [{"type": "MeshRenderer", "model": ")" + c.model +
          R"("}]}]})");
    const int drawn = draw().triangles;
    if (c.own)
        EXPECT_EQ(drawn, static_cast<int>(own.indices.size() / 3));
    else
        EXPECT_LT(drawn * 10, static_cast<int>(own.indices.size() / 3) * 7);
}

INSTANTIATE_TEST_SUITE_P(Table, RendererMeshAt,
                         ::testing::Values(MeshAtCase{"guard_rail", 20, true},
                                           MeshAtCase{"guard_rail", 150, false},
                                           MeshAtCase{"tree_round", 40, true},
                                           MeshAtCase{"tree_round", 150, false},
                                           MeshAtCase{"hill", 400, true}, MeshAtCase{"dune", 300, true}));

}  // namespace
