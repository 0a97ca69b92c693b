#pragma once
// Models as content: vehicles and props described once in content/models/NAME.json as parts (bevelled
// boxes, wedges, cylinders, wheels, spheres, window panels, planes) with per-part materials and the
// lamps they carry. A model is read once per process and shared; its triangles are built only when a
// renderer first draws it, so headless runs parse a few kilobytes and build nothing.
//
//   {"materials": {"body": {"color": [0.8, 0.1, 0.1], "paint": true, "gloss": 0.5}},
//    "parts": [{"box": [1.8, 0.7, 4.2], "at": [0, 0.6, 0], "bevel": 0.08, "material": "body"},
//              {"wheel": [0.64, 0.22], "at": [0.8, 0.32, 1.3], "material": "tyre", "rim": "steel",
//               "mirror": true}],
//    "lights": [{"type": "spot", "at": [0.6, 0.7, 2.1], "direction": [0, -0.15, 1], "range": 28,
//                "angle": 55, "color": [1, 0.95, 0.8], "mirror": true}]}
//
// Units are metres, the model's origin is the object's origin, +z is the front and y = 0 the ground.
// Materials named in content/models/materials.json are shared by every model; a model's own
// materials of the same name win.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math.h"

namespace zv {

struct ModelMaterial {
    std::string name;
    Color color{0.8f, 0.8f, 0.8f, 1};
    float emissive = 0;  // 0..1: how much of the colour shows unlit
    float gloss = 0;  // 0..1: sun highlight and sky reflection (glass, chrome, paint)
    bool paint = false;  // multiplied by the renderer's colour, so one model comes in many colours
    bool nightGlow = false;  // glows while the environment has its lamps on (lamp heads, windows)
    Color glowColor{-1, -1, -1, 1};  // the night glow's colour; unset: `color`
};

enum class PartShape : uint8_t { Box, Wedge, Cylinder, Wheel, Sphere, Panels, Plane };

struct ModelPart {
    PartShape shape = PartShape::Box;
    // Box, wedge, sphere: extents. Cylinder, wheel: (diameter, length, -). Panels: (pane width, pane
    // height, -). Plane: (width, -, length).
    Vec3 size{1, 1, 1};
    Vec3 at;
    Vec3 rotate;  // Euler degrees, the engine's order
    int material = 0;
    int rim = -1;  // wheel: the rim's material
    float bevel = 0;  // box and cylinder edges cut by this much
    Vec2 top{1, 1};  // wedge: the top face's x and z as fractions of the bottom's
    Vec2 shift;  // wedge: the top face's offset in x and z
    float taper = 1;  // cylinder: top diameter as a fraction of the bottom's (0 = a cone)
    char axis = 'y';  // cylinder: its length runs along x, y or z
    int sides = 12;
    int rings = 6;  // sphere
    float jitter = 0;  // sphere: seeded random radius change, a fraction of the radius (rocks)
    uint32_t seed = 1;
    bool flat = true;  // faceted normals; false: smooth round the cylinder or sphere
    bool twoSided = false;  // plane
    bool open = false;  // cylinder: no end caps (a pole whose ends nobody sees)
    // Sphere: the model's height below which its underside is not built (a mound standing in the ground,
    // whose buried half would only be hidden again): faces below it go, and those across it are cut
    // there, so the mound ends at the ground, its shape above unchanged.
    float floor = -1e30f;
    int cols = 1, rows = 1;  // panels
    Vec2 step;  // panels: distance between pane centres along the face (across, up)
    char facing = 'z';  // panels: the face's outward axis, upper case for the negative direction
};

struct ModelLight {
    bool spot = true;  // else a point light
    Vec3 at;
    Vec3 direction{0, 0, 1};
    Color color{1, 0.95f, 0.85f, 1};
    float intensity = 1;
    float range = 20;
    float angle = 60;  // spot: full cone, degrees
};

struct ModelDesc {
    std::string name;
    std::string file;  // "models/NAME.json", for messages
    std::vector<ModelMaterial> materials;
    std::vector<ModelPart> parts;  // mirrored parts are already doubled
    std::vector<ModelLight> lights;  // lit only while the environment has its lamps on
};

// Reads a model from JSON text; on bad data false, with `err` naming `file` and the place in it.
// `shared` are the materials every model may name (content/models/materials.json).
bool parseModel(std::string_view text, const std::string& file, const std::vector<ModelMaterial>& shared,
                ModelDesc& out, std::string& err);
// The shared materials file itself: {"materials": {...}}.
bool parseMaterials(std::string_view text, const std::string& file, std::vector<ModelMaterial>& out,
                    std::string& err);
// contentDir/models/NAME.json, parsed on the first call and shared afterwards. Null with `err` set
// when the file is missing or bad; a failure is not remembered, so a fixed file loads next time.
std::shared_ptr<const ModelDesc> loadModel(const std::string& contentDir, std::string_view name,
                                           std::string& err);
// Every model loaded so far in this process, in load order; grows only when a scene names new ones.
const std::vector<std::shared_ptr<const ModelDesc>>& loadedModels();

// A field naming a model: the name as written and the shared description it loaded.
struct ModelRef {
    std::string name;
    std::shared_ptr<const ModelDesc> data;
    explicit operator bool() const { return data != nullptr; }
};

// The triangles of a model, ready for a vertex buffer: flat-shaded faces share no vertices.
struct ModelVertex {
    float pos[3];
    float normal[3];
    float color[4];
    float material[4];  // emissive, gloss, paint, night glow
    float glow[3];  // the colour it glows at night
};
struct ModelMesh {
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;  // triangles, clockwise seen from outside
    Vec3 boundsMin, boundsMax;
};
void buildModelMesh(const ModelDesc& d, ModelMesh& out);
// The model as it is drawn far away, where a part smaller than a pixel or two is lost anyway: no
// bevels, half the sides round cylinders and spheres, wheels as plain tyres, small parts dropped
// unless they glow (lamps stay, so the traffic's lamps still show at night). Distant: for a model a
// few dozen pixels tall, parts under 0.6 m dropped and a third of the sides. Sparse: for a roadside
// prop too plain for a far mesh to be worth it (a tree, a rail, a rock) seen from off: a third of the
// sides, no thin parts (a rail's posts: under 13 cm across and shorter than a metre) and, as for Far,
// none under 20 cm; every other part kept, so its shape holds together (a cactus keeps its arms, a
// lamp post its arm).
enum class Simplify { Far, Distant, Sparse };
ModelDesc simplifiedModel(const ModelDesc& d, Simplify level = Simplify::Far);
// Meshes built by buildModelMesh in this process: stays 0 in a headless run.
uint64_t modelMeshesBuilt();

}  // namespace zv
