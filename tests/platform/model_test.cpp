// Models as content: every shipped model reads and builds; the shapes are closed the right way out
// (the renderer culls back faces); bad data names the file and the place; headless runs build nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/fixture.h"
#include "platform/render/model.h"
#include "platform/render/visuals.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPooling.h"

using namespace zv;

namespace {

std::vector<ModelMaterial> sharedMaterials() {
    std::vector<ModelMaterial> m;
    std::string text, err;
    EXPECT_TRUE(readTextFile(std::string(ZV_CONTENT_DIR) + "/models/materials.json", text));
    EXPECT_TRUE(parseMaterials(text, "models/materials.json", m, err)) << err;
    return m;
}

bool parse(const std::string& json, ModelDesc& out, std::string& err) {
    static const std::vector<ModelMaterial> shared = sharedMaterials();
    return parseModel(json, "models/test.json", shared, out, err);
}

Vec3 at(const ModelVertex& v) {
    return {v.pos[0], v.pos[1], v.pos[2]};
}

// The names of the models the game ships: every description in content/models.
std::vector<std::string> shippedModels() {
    std::vector<std::string> names;
    for (auto& f : std::filesystem::directory_iterator(std::string(ZV_CONTENT_DIR) + "/models"))
        if (f.path().extension() == ".json" && f.path().stem() != "materials")
            names.push_back(f.path().stem().string());
    return names;
}

}  // namespace

TEST(Models, EveryShippedModelReadsAndBuildsTriangles) {
    int n = 0;
    for (const std::string& name : shippedModels()) {
        std::string err;
        auto m = loadModel(ZV_CONTENT_DIR, name, err);
        ASSERT_NE(m, nullptr) << err;
        ModelMesh mesh;
        buildModelMesh(*m, mesh);
        EXPECT_GE(mesh.indices.size(), 6u) << name;
        EXPECT_EQ(mesh.indices.size() % 3, 0u) << name;
        for (uint32_t i : mesh.indices)
            ASSERT_LT(i, mesh.vertices.size()) << name;
        ++n;
    }
    EXPECT_GE(n, 40) << "vehicles, props and far scenery";
}

// A pane laid on a box's face a millimetre or two out merges with it in the depth buffer from about
// 100 m off, and the two flicker (a farmhouse's window, a truck's back panel). Every shipped detail
// stands at least 4 mm off the face it lies on.
TEST(Models, DetailsStandFarEnoughOffTheirFacesNotToFlickerFarOff) {
    constexpr float kLeastGap = 0.004f;
    auto axisOf = [](char facing) {
        return facing == 'x' || facing == 'X' ? 0 : facing == 'y' || facing == 'Y' ? 1 : 2;
    };
    auto comp = [](Vec3 v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; };
    int checked = 0;
    for (const std::string& name : shippedModels()) {
        std::string err;
        auto m = loadModel(ZV_CONTENT_DIR, name, err);
        ASSERT_NE(m, nullptr) << err;
        for (const ModelPart& pane : m->parts) {
            if (pane.shape != PartShape::Panels || pane.rotate.sqrLength() > 0) continue;
            const int a = axisOf(pane.facing);
            for (const ModelPart& box : m->parts) {
                if (box.shape != PartShape::Box || box.rotate.sqrLength() > 0) continue;
                bool over = true;  // the pane's middle lies over the face
                for (int u = 0; u < 3; ++u)
                    if (u != a)
                        over =
                            over && std::fabs(comp(pane.at, u) - comp(box.at, u)) <= comp(box.size, u) * 0.5f;
                for (float side : {1.0f, -1.0f}) {
                    const float gap =
                        (comp(pane.at, a) - comp(box.at, a) - side * comp(box.size, a) * 0.5f) * side;
                    if (!over || gap <= 0 || gap > 0.05f) continue;
                    ++checked;
                    EXPECT_GE(gap, kLeastGap) << name << ": a pane " << gap * 1000 << " mm off a face";
                }
            }
        }
    }
    EXPECT_GE(checked, 20) << "windows, panels and sign faces";
}

// The renderer culls faces wound the other way, so every triangle of a closed convex shape must turn
// its front (clockwise seen from outside) away from the shape's middle, and its normals with it.
struct ShapeCase {
    const char* what;
    const char* part;
    Vec3 middle;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.what;
}

class ModelShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ModelShapes, AreWoundAndLitFromOutside) {
    const ShapeCase& c = GetParam();
    ModelDesc d;
    std::string err;
    ASSERT_TRUE(parse(std::string(R"({"parts": [)") + c.part + "]}", d, err)) << err;
    ModelMesh m;
    buildModelMesh(d, m);
    ASSERT_GE(m.indices.size(), 12u);
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        Vec3 a = at(m.vertices[m.indices[t]]), b = at(m.vertices[m.indices[t + 1]]),
             e = at(m.vertices[m.indices[t + 2]]);
        Vec3 centre = (a + b + e) / 3.0f;
        Vec3 cw = cross(b - a, e - a);  // points out of a triangle wound clockwise seen from outside
        EXPECT_GT(dot(cw, centre - c.middle), 0) << c.what << ": triangle " << t / 3 << " faces inwards";
        const ModelVertex& v = m.vertices[m.indices[t]];
        EXPECT_GT(dot(Vec3{v.normal[0], v.normal[1], v.normal[2]}, centre - c.middle), 0)
            << c.what << ": triangle " << t / 3 << " is lit from inside";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModelShapes,
    ::testing::Values(
        ShapeCase{"box", R"({"box": [2, 1, 4], "at": [1, 2, 3], "material": "paint"})", {1, 2, 3}},
        ShapeCase{"bevelled box", R"({"box": [2, 1, 4], "bevel": 0.2, "material": "paint"})", {}},
        ShapeCase{"turned box", R"({"box": [2, 1, 4], "rotate": [20, 45, 10], "material": "paint"})", {}},
        ShapeCase{"wedge",
                  R"({"wedge": [2, 1, 4], "top": [0.6, 0.5], "shift": [0, -0.5], "material": "paint"})",
                  {0, 0, -0.25f}},
        ShapeCase{"wedge to a ridge", R"({"wedge": [6, 2, 8], "top": [0.04, 1], "material": "paint"})", {}},
        ShapeCase{
            "cylinder along x", R"({"cylinder": [1, 2], "axis": "x", "sides": 9, "material": "paint"})", {}},
        ShapeCase{"smooth bevelled cylinder along z",
                  R"({"cylinder": [2, 3], "axis": "z", "bevel": 0.2, "flat": false, "material": "paint"})",
                  {}},
        ShapeCase{"cone", R"({"cylinder": [2, 2], "taper": 0, "sides": 7, "material": "paint"})", {}},
        ShapeCase{"rock", R"({"sphere": [2, 1, 1.5], "jitter": 0.25, "seed": 5, "material": "paint"})", {}}));

TEST(Models, AMirroredPartIsBuiltOnBothSides) {
    ModelDesc d;
    std::string err;
    ASSERT_TRUE(parse(R"({"parts": [{"box": [0.2, 0.2, 0.2], "at": [1, 0.5, 2], "rotate": [0, 30, 0],
                                     "material": "paint", "mirror": true}]})",
                      d, err))
        << err;
    ASSERT_EQ(d.parts.size(), 2u);
    ModelMesh m;
    buildModelMesh(d, m);
    EXPECT_NEAR(m.boundsMin.x, -m.boundsMax.x, 1e-5f) << "the copy is the part reflected in x = 0";
    EXPECT_NEAR(m.boundsMax.x, 1.14f, 0.01f);
}

TEST(Models, AModelsOwnMaterialWinsOverTheSharedOneOfThatName) {
    ModelDesc d;
    std::string err;
    ASSERT_TRUE(parse(R"({"materials": {"glass": {"color": [0, 1, 0]}},
                          "parts": [{"box": [1, 1, 1], "material": "glass"}, {"box": [1, 1, 1], "material": "chrome"}]})",
                      d, err))
        << err;
    ModelMesh m;
    buildModelMesh(d, m);
    EXPECT_EQ(m.vertices.front().color[1], 1.0f);
    EXPECT_EQ(m.vertices.front().color[0], 0.0f);
    EXPECT_GT(m.vertices.back().material[1], 0.9f) << "chrome still comes from models/materials.json";
}

struct BrokenModel {
    const char* json;
    const char* mustSay;
};

void PrintTo(const BrokenModel& c, std::ostream* os) {
    *os << c.mustSay;
}

class ModelErrors : public ::testing::TestWithParam<BrokenModel> {};

TEST_P(ModelErrors, NameTheFileAndThePlace) {
    ModelDesc d;
    std::string err;
    EXPECT_FALSE(parse(GetParam().json, d, err));
    EXPECT_EQ(err.rfind("models/test.json:", 0), 0u) << err;
    EXPECT_NE(err.find(GetParam().mustSay), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModelErrors,
    ::testing::Values(
        BrokenModel{R"({"parts": [{"box": [1, 1, 1], "material": "paint"},)", "not valid JSON (at line"},
        BrokenModel{R"({"parts": []})", "field 'parts': expected a non-empty array"},
        BrokenModel{R"({"meshes": [], "parts": [{"box": [1, 1, 1], "material": "paint"}]})",
                    "unknown top-level key 'meshes'"},
        BrokenModel{R"({"parts": [{"at": [0, 1, 0], "material": "paint"}]})", "parts[0]: no shape"},
        BrokenModel{R"({"parts": [{"box": [1, 1, 1], "sphere": [1, 1, 1], "material": "paint"}]})",
                    "parts[0]: a part has one shape"},
        BrokenModel{
            R"({"parts": [{"box": [1, 1, 1], "material": "paint"}, {"box": [1, 0, 1], "material": "paint"}]})",
            "parts[1] field 'box': every size must be above 0"},
        BrokenModel{R"({"parts": [{"box": [1, 1, 1]}]})", "parts[0] field 'material': every part names"},
        BrokenModel{R"({"parts": [{"box": [1, 1, 1], "material": "velvet"}]})", "not 'velvet'"},
        BrokenModel{R"({"parts": [{"box": [1, 1, 1], "bevel": 0.6, "material": "paint"}]})",
                    "field 'bevel': the bevel must be less than half"},
        BrokenModel{R"({"parts": [{"sphere": [1, 1, 1], "bevel": 0.1, "material": "paint"}]})",
                    "only boxes and cylinders have bevels"},
        BrokenModel{R"({"parts": [{"cylinder": [1, 1], "sides": 2, "material": "paint"}]})",
                    "field 'sides': expected a whole number from 3 to 64"},
        BrokenModel{R"({"parts": [{"panels": [1, 1], "count": [0, 2], "material": "paint"}]})",
                    "field 'count'"},
        BrokenModel{R"({"parts": [{"panels": [1, 1], "facing": "up", "material": "paint"}]})",
                    "field 'facing'"},
        BrokenModel{R"({"parts": [{"box": [1, 1, 1], "colour": [1, 0, 0], "material": "paint"}]})",
                    "parts[0] field 'colour': unknown field"},
        BrokenModel{
            R"({"materials": {"hot": {"color": [2, 0, 0]}}, "parts": [{"box": [1, 1, 1], "material": "hot"}]})",
            "materials 'hot' field 'color'"},
        BrokenModel{R"({"parts": [{"box": [1, 1, 1], "material": "paint"}],
                        "lights": [{"type": "laser", "at": [0, 1, 0]}]})",
                    "lights[0] field 'type'"},
        BrokenModel{R"({"parts": [{"box": [1, 1, 1], "material": "paint"}],
                        "lights": [{"type": "spot", "direction": [0, 0, 0]}]})",
                    "a direction cannot be zero"}));

TEST(Models, AMissingModelIsNamedAndAFixedOneLoadsNextTime) {
    auto dir = std::filesystem::temp_directory_path() / ("zv-models-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "models");
    std::string err;
    EXPECT_EQ(loadModel(dir.string(), "crate", err), nullptr);
    EXPECT_EQ(err, "unknown model 'crate' (no models/crate.json)");
    {
        std::ofstream(dir / "models" / "crate.json")
            << R"({"parts": [{"box": [1, 1, 1], "material": "oak"}]})";
    }
    EXPECT_EQ(loadModel(dir.string(), "crate", err), nullptr);
    EXPECT_NE(err.find("models/crate.json: parts[0] field 'material'"), std::string::npos) << err;
    {
        std::ofstream(dir / "models" / "crate.json")
            << R"({"materials": {"oak": {"color": [0.6, 0.4, 0.2]}}, "parts": [{"box": [1, 1, 1], "material": "oak"}]})";
    }
    auto m = loadModel(dir.string(), "crate", err);
    ASSERT_NE(m, nullptr) << err;
    EXPECT_EQ(loadModel(dir.string(), "crate", err), m) << "read once, then shared";
    std::filesystem::remove_all(dir);
}

class HeadlessModels : public test::EngineFixture {};

TEST_F(HeadlessModels, TheStageReadsItsModelsButBuildsNoMeshes) {
    const uint64_t built = modelMeshesBuilt();
    loadGameScene("Stage_1");
    frames(120);
    std::set<std::string> names;
    for (const auto& m : loadedModels())
        names.insert(m->name);
    for (const char* n : {"truck_hauler", "truck_box", "truck_tipper", "truck_tanker", "wheel_truck",
                          "car_saloon", "car_hatchback", "car_van", "car_pickup", "car_lorry", "car_bus",
                          "car_police", "car_enemy", "coin", "guard_rail", "lamp_post", "tree_round"})
        EXPECT_TRUE(names.count(n)) << n << " is named by the stage and read with it";
    EXPECT_EQ(modelMeshesBuilt(), built) << "no renderer, no triangles";
}

// The crowd's variants: each copy keeps its model and paint, a crowd shows several of each, and a
// fresh launch picks the same again.
TEST_F(HeadlessModels, TrafficCopiesPickTheirLooksTheSameInEveryLaunch) {
    auto pick = [&] {
        TearDown();
        SetUp();
        loadGameScene("Stage_1");
        frames(1);
        std::vector<std::pair<std::string, Color>> looks;
        TrafficPooling* pool = TrafficPooling::Instance();
        EXPECT_NE(pool, nullptr);
        if (!pool) return looks;
        for (auto& car : pool->_trafficCars) {
            Object* body = car->transform().find("Body") ? &car->transform().find("Body")->object() : nullptr;
            EXPECT_NE(body, nullptr) << car->object().name();
            if (!body) break;
            auto* mr = body->getComponentInChildren<MeshRenderer>(true);  // pooled cars wait inactive
            EXPECT_NE(mr, nullptr) << car->object().name();
            if (mr) looks.emplace_back(mr->shownModel().name, mr->shownColor());
        }
        return looks;
    };
    auto first = pick();
    std::set<std::string> models;
    std::set<float> reds;
    for (auto& [m, c] : first)
        models.insert(m), reds.insert(c.r);
    EXPECT_GE(models.size(), 6u) << "saloons, pick-ups, hatchbacks, vans, lorries, buses";
    EXPECT_GE(reds.size(), 6u);
    EXPECT_EQ(pick(), first);
}

namespace {
// The parts that glow: a far model keeps them all, so the traffic's lamps still show at night.
size_t glowing(const ModelDesc& d) {
    size_t n = 0;
    for (const ModelPart& p : d.parts)
        n += d.materials[static_cast<size_t>(p.material)].emissive > 0 ||
             d.materials[static_cast<size_t>(p.material)].nightGlow;
    return n;
}
}  // namespace

// Far away a vehicle or a tree is drawn from its simpler mesh: far fewer triangles, the same size,
// and its lamps still there to glow at night; further still from a simpler one again, the same size.
class FarMeshes : public ::testing::TestWithParam<const char*> {};

TEST_P(FarMeshes, AreLighterTheSameSizeAndKeepTheirLamps) {
    std::string err;
    auto m = loadModel(ZV_CONTENT_DIR, GetParam(), err);
    ASSERT_NE(m, nullptr) << err;
    ModelMesh nearMesh, farMesh;
    buildModelMesh(*m, nearMesh);
    ModelDesc far = simplifiedModel(*m);
    buildModelMesh(far, farMesh);
    EXPECT_LT(farMesh.indices.size() * 10, nearMesh.indices.size() * 7) << "at least 30 % fewer triangles";
    for (int a = 0; a < 3; ++a) {
        const float nearSize = (&nearMesh.boundsMax.x)[a] - (&nearMesh.boundsMin.x)[a];
        const float farSize = (&farMesh.boundsMax.x)[a] - (&farMesh.boundsMin.x)[a];
        EXPECT_NEAR(farSize, nearSize, nearSize * 0.12f) << "axis " << a;
    }
    EXPECT_EQ(glowing(far), glowing(*m));
    EXPECT_EQ(far.lights.size(), m->lights.size());

    ModelMesh distantMesh;
    ModelDesc distant = simplifiedModel(*m, Simplify::Distant);
    buildModelMesh(distant, distantMesh);
    EXPECT_LT(distantMesh.indices.size(), farMesh.indices.size());
    for (int a = 0; a < 3; ++a) {
        const float nearSize = (&nearMesh.boundsMax.x)[a] - (&nearMesh.boundsMin.x)[a];
        const float size = (&distantMesh.boundsMax.x)[a] - (&distantMesh.boundsMin.x)[a];
        // Mirrors and marker lamps sticking out of the sides may go: each is under 0.6 m.
        EXPECT_LE(size, nearSize + 1e-3f) << "distant, axis " << a;
        EXPECT_GT(size, nearSize - std::max(nearSize * 0.12f, 0.7f)) << "distant, axis " << a;
    }
    EXPECT_EQ(glowing(distant), glowing(*m));
}

// A roadside prop too plain for a far mesh gets a sparse one: fewer facets and triangles, the thin
// short parts gone (a rail's posts: a row of fronts and eight sides), every other part kept so its shape
// holds together (a cactus' arms, a lamp's arm), and what glows still there.
struct SparseCase {
    const char* model;
    size_t dropped;  // parts
    bool lighter;  // by at least the 30 % that makes it worth drawing
};

void PrintTo(const SparseCase& c, std::ostream* os) {
    *os << c.model;
}

class SparseMeshes : public ::testing::TestWithParam<SparseCase> {};

TEST_P(SparseMeshes, LoseFacetsAndThinPartsOnly) {
    const SparseCase& c = GetParam();
    std::string err;
    auto m = loadModel(ZV_CONTENT_DIR, c.model, err);
    ASSERT_NE(m, nullptr) << err;
    ModelDesc sparse = simplifiedModel(*m, Simplify::Sparse);
    EXPECT_EQ(sparse.parts.size() + c.dropped, m->parts.size());
    EXPECT_EQ(glowing(sparse), glowing(*m));
    ModelMesh nearMesh, sparseMesh;
    buildModelMesh(*m, nearMesh);
    buildModelMesh(sparse, sparseMesh);
    if (c.lighter)
        EXPECT_LT(sparseMesh.indices.size() * 10, nearMesh.indices.size() * 7)
            << "at least 30 % fewer triangles";
    else
        EXPECT_LE(sparseMesh.indices.size(), nearMesh.indices.size());
    const float nearHeight = nearMesh.boundsMax.y - nearMesh.boundsMin.y;
    EXPECT_NEAR(sparseMesh.boundsMax.y, nearMesh.boundsMax.y, nearHeight * 0.1f) << "as tall";
}

INSTANTIATE_TEST_SUITE_P(Table, SparseMeshes,
                         ::testing::Values(SparseCase{"guard_rail", 9, true}, SparseCase{"cactus", 0, true},
                                           SparseCase{"tree_round", 0, true},
                                           SparseCase{"lamp_post", 0, false},
                                           SparseCase{"tree_palm", 0, false}));

// From far off a box flush within a bigger box (a bumper, the underside) is not drawn; what stands
// out of the body, or glows, is.
TEST(Models, TheDistantMeshLeavesOutBoxesHiddenInTheBody) {
    ModelDesc d;
    std::string err;
    ASSERT_TRUE(parse(R"({"parts": [{"box": [1.8, 0.6, 4.4], "at": [0, 0.6, 0], "material": "paint"},
                  {"box": [1.84, 0.2, 0.7], "at": [0, 0.42, 1.9], "material": "trim"},
                  {"box": [1.7, 0.05, 3.2], "at": [0, 0.35, 0], "material": "black"},
                  {"box": [1.2, 0.3, 1.4], "at": [0, 1.05, 0], "material": "paint"},
                  {"box": [1.7, 0.14, 0.7], "at": [0, 0.8, -1.9], "material": "taillamp"},
                  {"box": [1.0, 0.3, 0.7], "at": [0, 0.5, 2.2], "material": "trim"}]})",
                      d, err))
        << err;
    ModelDesc distant = simplifiedModel(d, Simplify::Distant);
    std::vector<std::string> kept;  // each part's height in centimetres
    for (const ModelPart& p : distant.parts)
        kept.push_back(std::to_string(static_cast<int>(std::lround(p.at.y * 100))));
    EXPECT_EQ(kept, (std::vector<std::string>{"60", "105", "80", "50"}))
        << "the body, the cab standing on it, the glowing lamp and the box half outside; not the "
           "flush bumper (42) nor the underside (35)";
}

INSTANTIATE_TEST_SUITE_P(Table, FarMeshes,
                         ::testing::Values("car_saloon", "car_police", "car_bus", "truck_hauler",
                                           "truck_tanker", "car_van", "car_enemy"));

// The props of a pooled road piece: each copy lays its own, the same in every launch.
class PieceProps : public test::EngineFixture {};

TEST_F(PieceProps, EachCopyLaysItsOwnAndTheSameEveryLaunch) {
    auto lay = [&] {
        TearDown();
        SetUp();
        std::vector<Object*> pieces = build(R"({"objects": [
            {"name": "Trees", "components": [{"type": "Scatter", "models": ["tree_round", "bush"],
             "spacing": 6, "jitter": 0.4, "chance": 0.6, "x": [10, 40], "sides": 2, "length": 90,
             "vary": true}]},
            {"name": "Trees", "components": [{"type": "Scatter", "models": ["tree_round", "bush"],
             "spacing": 6, "jitter": 0.4, "chance": 0.6, "x": [10, 40], "sides": 2, "length": 90,
             "vary": true}]},
            {"name": "Rails", "components": [{"type": "Scatter", "models": ["guard_rail"], "spacing": 16,
             "x": [5.35, 5.35], "sides": 2, "length": 90}]}]})");
        std::vector<std::vector<ScatterCopy>> out(pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Scatter& s = *pieces[i]->getComponent<Scatter>();
            layScatter(s, s.length, out[i]);
        }
        return out;
    };
    auto first = lay();
    ASSERT_EQ(first.size(), 3u);
    ASSERT_FALSE(first[0].empty());
    auto xs = [](const std::vector<ScatterCopy>& v) {
        std::vector<float> x;
        for (const ScatterCopy& c : v)
            x.push_back(c.position.x);
        return x;
    };
    EXPECT_NE(xs(first[0]), xs(first[1])) << "two copies of one piece lay different trees";
    const std::vector<float> rails = xs(first[2]);
    EXPECT_EQ(rails.size(), 12u) << "a rail each 16 m either side of 90 m";
    auto again = lay();
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(xs(again[i]), xs(first[i])) << "piece " << i << " in a fresh launch";
}

namespace {

// A mound standing in the ground (a far hill) is built without its buried underside: only the bands
// of faces reaching above its floor, so its top is where it was and nothing lies far below the floor.
// A mound standing in the ground ends at it: its faces below the floor are not built, those across it
// are cut there, and above it nothing changes.
TEST(Models, ASphereBuildsNothingBelowItsFloor) {
    auto mesh = [](const char* floor) {
        ModelDesc d;
        std::string err;
        EXPECT_TRUE(parse(std::string(R"({"parts": [{"sphere": [160, 46, 120], "at": [0, -6, 0], "sides": 9,
                          "rings": 5, "material": "paint")") +
                              floor + "}]}",
                          d, err))
            << err;
        ModelMesh m;
        buildModelMesh(d, m);
        return m;
    };
    const ModelMesh whole = mesh(""), mound = mesh(R"(, "floor": 0)");
    EXPECT_LT(mound.indices.size(), whole.indices.size());
    EXPECT_FLOAT_EQ(mound.boundsMax.y, whole.boundsMax.y);
    EXPECT_NEAR(whole.boundsMin.y, -29, 0.01f);
    EXPECT_NEAR(mound.boundsMin.y, 0, 0.001f) << "down to the floor and no further";
    // Every corner of the whole sphere above the floor is still a corner of the mound.
    for (const ModelVertex& v : whole.vertices) {
        if (v.pos[1] < 0) continue;
        const bool kept =
            std::any_of(mound.vertices.begin(), mound.vertices.end(), [&](const ModelVertex& k) {
                return std::fabs(k.pos[0] - v.pos[0]) + std::fabs(k.pos[1] - v.pos[1]) +
                           std::fabs(k.pos[2] - v.pos[2]) <
                       1e-4f;
            });
        EXPECT_TRUE(kept) << v.pos[0] << ", " << v.pos[1] << ", " << v.pos[2];
    }
}

}  // namespace
