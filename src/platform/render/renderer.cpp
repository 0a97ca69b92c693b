#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>
#include <vector>

#include "platform/render/gl_program.h"
#include "platform/render/particles.h"
#include "platform/render/seeded_random.h"
#include "platform/render/shaders.h"
#include "platform/render/visuals.h"
#include "platform/store/keys.h"
#include "platform/store/store.h"

namespace zv {

RenderQuality renderQuality(int level) {
    static constexpr RenderQuality kLevels[] = {
        {RenderQuality::Shadows::None, 0, 0, 320, 4, 0.6f},
        {RenderQuality::Shadows::Flat, 0, 40, 450, 8, 1.0f},
        {RenderQuality::Shadows::Map, 2048, 60, 900, 8, 2.0f},
    };
    return kLevels[std::clamp(level, 0, 2)];
}

namespace {

constexpr int kMaxLights = 8;  // the shaders' arrays
constexpr float kGroundRadius = 150;  // bigger meshes are the ground: drawn after what stands on it
constexpr float kPixelFogRadius = 20;  // bigger meshes that cast no shadow are drawn with the ground
constexpr float kPropsBehind = 12;  // metres of props kept behind the camera (the screen's corners)
constexpr float kShadowPlane = 0.012f;  // flat shadows lie this far above the road's surface (y = 0)
// Big flat meshes no thicker than this, lying no higher than kLayerTop (the fields, the asphalt, its
// shoulders and lines, the sea), are the ground's layers.
constexpr float kLayerThickness = 0.25f, kLayerTop = 0.05f;
constexpr float kNoFloor = -1e9f;  // what is cut off nowhere
constexpr int kFlushTriangles = 3000;  // what stands on the ground is handed to the rasteriser this often
constexpr float kSkyBand = 2;  // degrees of sky dome below the horizon, fading into the fog's colour
// A material this glossy or less shows no highlight or sky reflection worth the vertex work.
constexpr float kMatteGloss = 0.05f;
// The smallest radius drawn, in screen pixels; a glowing thing's at night shows as a dot down to less.
constexpr float kMinPixels = 1.5f, kGlowPixels = 0.6f;
// A model of fewer triangles keeps one mesh; a bigger one gets a far mesh, drawn from a distance of
// its radius times kFarPerRadius (about 3 pixels of a detail of a few centimetres at 1280x720).
constexpr int kFarMinTriangles = 80;
constexpr float kFarPerRadius = 14;
constexpr float kFarFromMin = 25;
// A vehicle of radius 2.5 m is about 70 pixels long at this many radii: its mirrors, lamps' rims and
// grille are gone; only its shape and colours are seen.
constexpr float kDistantPerRadius = 22;
// A model of fewer triangles than kFarMinTriangles but at least these may get a sparse mesh instead,
// from kDistantPerRadius radii off, a long thin prop's radius taken as no more than kSparseRadius.
constexpr int kSparseMinTriangles = 24;
constexpr float kSparseRadius = 4;

// The engine's types into glm's. Both quaternions are Hamilton's, so the matrix glm makes from
// (w, x, y, z) turns vectors exactly as the engine's own product does; handedness lies in the axes.
glm::vec3 G(Vec3 v) {
    return {v.x, v.y, v.z};
}
glm::quat G(Quat q) {
    return {q.w, q.x, q.y, q.z};
}

glm::mat4 localMatrix(const Transform& t) {
    glm::mat4 m = glm::mat4_cast(G(t.localRotation()));
    Vec3 s = t.localScale(), p = t.localPosition();
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(p.x, p.y, p.z, 1);
    return m;
}

glm::mat4 worldMatrix(const Transform& t) {
    glm::mat4 m = localMatrix(t);
    for (Transform* p = t.parent(); p; p = p->parent())
        m = localMatrix(*p) * m;
    return m;
}

// One copy of a mesh as the vertex shader reads it.
struct Instance {
    float m[16];
    float tint[4];
    float params[4];  // glow, fog cap
};
static_assert(sizeof(Instance) == 24 * sizeof(float));

struct GpuModel {
    const ModelDesc* desc = nullptr;
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    glm::vec3 centre{0};
    glm::vec3 half{0};  // half the sides of the mesh's box
    float radius = 0;
    int far = -1;  // the simpler mesh drawn beyond `farFrom` metres, if the model has one
    float farFrom = 0;
    int distant = -1;  // simpler still, beyond `distantFrom`
    float distantFrom = 0;
    bool matte = false;  // no material with a highlight to speak of: drawn by the props' cheaper shader
    // Matte, and every triangle's corners alike (a facet's normal, one material): lit the same all
    // over, so as ground it hands its colour on flat and only its fog is interpolated.
    bool flatFaces = false;
};

// A scatter's copies, laid once in the scatter's own space, grouped by model and sorted along the
// scatter's z so the copies near the camera are one contiguous range. Each frame the copies in range
// join the frame's instances, so a model's copies from every road piece are one draw call.
struct ScatterGroup {
    int model = 0;
    uint32_t first = 0, count = 0;
    std::vector<float> z;
};
struct ScatterCache {
    Handle component;
    uint64_t hash = 0;
    std::vector<ScatterGroup> groups;
    std::vector<Instance> instances;
};

// How long a scatter is and whether it repeats: its own length, or its road piece's (Roadside).
struct ScatterLayout {
    float length = 0;
    bool tile = false;
};
ScatterLayout layoutOf(const Scatter& s) {
    if (s.length > 0) return {s.length, false};
    for (Transform* t = s.transform().parent(); t; t = t->parent())
        if (auto* rs = t->object().getComponent<Roadside>()) return {rs->length, rs->tile};
    return {};
}

struct Program {
    unsigned id = 0;
    int viewProj = -1, camPos = -1, sunDir = -1, sunColor = -1, skyAmbient = -1, groundAmbient = -1,
        zenith = -1, horizon = -1, nightGlow = -1, fog = -1, fogColor = -1, shadowMatrix = -1, shadowMap = -1,
        shadowStrength = -1, lightPos = -1, lightColor = -1, lightSpot = -1, flat = -1, fade = -1,
        centre = -1, along = -1, across = -1, pos = -1, color = -1, spot = -1, haze = -1, glow = -1,
        stars = -1, right = -1, up = -1, size = -1;
};

bool link(Program& p, const char* vs, const char* fs, const std::string& defines, std::string& err) {
    const std::string head = "#version 330 core\n" + defines;
    if (!buildGlProgram("renderer", (head + vs).c_str(), (head + fs).c_str(), p.id, err)) return false;
    auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.viewProj = u("uViewProj"), p.camPos = u("uCamPos"), p.sunDir = u("uSunDir");
    p.sunColor = u("uSunColor"), p.skyAmbient = u("uSkyAmbient"), p.groundAmbient = u("uGroundAmbient");
    p.zenith = u("uZenith"), p.horizon = u("uHorizon"), p.nightGlow = u("uNightGlow"), p.fog = u("uFog");
    p.fogColor = u("uFogColor"), p.shadowMatrix = u("uShadowMatrix"), p.shadowMap = u("uShadowMap");
    p.shadowStrength = u("uShadowStrength"), p.lightPos = u("uLightPos"), p.lightColor = u("uLightColor");
    p.lightSpot = u("uLightSpot"), p.flat = u("uFlat"), p.fade = u("uFade"), p.centre = u("uCentre");
    p.along = u("uAlong"), p.across = u("uAcross"), p.pos = u("uPos"), p.color = u("uColor"),
    p.spot = u("uSpot");
    p.haze = u("uHaze"), p.glow = u("uGlow"), p.stars = u("uStars"), p.right = u("uRight"), p.up = u("uUp");
    p.size = u("uSize");
    return true;
}

// The unit primitives of MeshRenderer.mesh, as models whose one material is white paint.
ModelDesc primitive(MeshKind k) {
    ModelDesc d;
    d.name = "primitive";
    d.file = "(built in)";
    ModelMaterial paint;
    paint.name = "paint";
    paint.color = {1, 1, 1, 1};
    paint.paint = true;
    d.materials.push_back(paint);
    ModelPart p;
    p.material = 0;
    switch (k) {
        case MeshKind::Box:
            p.shape = PartShape::Box;
            break;
        case MeshKind::Cylinder:
            p.shape = PartShape::Cylinder;
            p.sides = 24;
            p.flat = false;
            break;
        case MeshKind::Plane:
            p.shape = PartShape::Plane;
            p.size = {1, 0, 1};
            p.twoSided = true;
            break;
        case MeshKind::Quad:
            p.shape = PartShape::Plane;
            p.size = {1, 0, 1};
            p.rotate = {-90, 0, 0};  // up turned to face -z, toward a camera looking down +z
            p.twoSided = true;
            break;
        case MeshKind::Sphere:
            p.shape = PartShape::Sphere;
            p.sides = 20;
            p.rings = 12;
            p.flat = false;
            break;
    }
    d.parts.push_back(p);
    return d;
}

float luminance(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// Positive floats order as their bits do: a sort key without a conversion.
uint32_t distanceBits(float d) {
    d = std::max(d, 0.0f);
    uint32_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// A layer of the ground's height in millimetres, from a kilometre down: 21 bits of a sort key.
uint64_t layerBits(float top) {
    return static_cast<uint64_t>(std::clamp((top + 1000.0f) * 1000.0f, 0.0f, 2097151.0f));
}

}  // namespace

struct Renderer::Impl {
    Program objects[2];  // what stands on the ground; [1] with the lamps
    Program matte[2];  // roadside props: matte, no sun highlight or sky reflection to work out
    Program ground[2];  // the ground; [1] with its lookup in the shadow map
    Program groundFlat;  // the ground with flat faces (fields, asphalt, facets of far hills), unshadowed
    Program depth, flat, pool, sky, disc, starProgram;
    unsigned skyVao = 0, skyVbo = 0, skyIbo = 0, emptyVao = 0, starVao = 0, starVbo = 0;
    int skyIndices = 0, skyBandIndices = 0, starCount = 0;
    unsigned instanceVbo = 0;
    size_t instanceCapacity = 0;  // instances the buffer holds
    unsigned shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;

    ModelDesc primitives[5];
    int primitiveModel[5] = {};
    std::vector<GpuModel> models;
    std::unordered_map<const ModelDesc*, int> modelIndex;
    size_t libraryBuilt = 0;  // loadedModels() entries uploaded
    ModelMesh scratch;

    std::vector<std::unique_ptr<ScatterCache>> scatters;
    std::vector<std::unique_ptr<ModelDesc>> farModels;  // the simplified descriptions the far meshes use
    ParticleRenderer particles;

    // Per frame; reserved once, so a steady frame allocates nothing.
    struct Item {
        uint64_t key;  // class, model, mirrored, distance; a layer of the ground: class, height, model
        uint32_t instance;
        int model;
        bool mirrored;
    };
    struct Batch {
        int model;
        uint32_t first, count;
        bool mirrored;
        float nearest;
        // 0 stands on the ground, 1 matte (props, what glows, models without gloss), 2 drawn with the
        // ground, 3 a layer of the ground
        int cls;
    };
    struct Lamp {
        glm::vec4 pos, color, spot;
        float range, angle;
        float score;
    };
    struct Seen {
        uint32_t instance;
        int model;
    };
    std::vector<Item> items, shadowItems;
    std::vector<Instance> staged, uploads;
    std::vector<Batch> batches, shadowBatches;
    std::vector<Lamp> lamps;
    std::vector<Seen> transparent;

    int model(const ModelDesc* d) {
        auto it = modelIndex.find(d);
        return it == modelIndex.end() ? -1 : it->second;
    }

    // A model and, when it has enough detail to lose, its far mesh and then its distant one.
    int upload(const ModelDesc& d) {
        const int near = uploadMesh(d);
        const size_t nearIndices = static_cast<size_t>(models[static_cast<size_t>(near)].indexCount);
        if (nearIndices < 3 * kSparseMinTriangles) return near;
        // The simpler mesh at `level`, uploaded only if it keeps at most `tenths` of `than` indices.
        size_t built = 0;
        auto simpler = [&](Simplify level, size_t than, size_t tenths) {
            auto simple = std::make_unique<ModelDesc>(simplifiedModel(d, level));
            buildModelMesh(*simple, scratch);
            built = scratch.indices.size();
            if (built * 10 > than * tenths) return -1;  // not worth another mesh
            const int m = uploadMesh(*simple, false);
            farModels.push_back(std::move(simple));
            return m;
        };
        const int far = nearIndices < 3 * kFarMinTriangles ? -1 : simpler(Simplify::Far, nearIndices, 7);
        if (far < 0) {
            // Too plain for a far mesh: a prop may still lose its facets and thin parts from off.
            const int sparse = simpler(Simplify::Sparse, nearIndices, 7);
            GpuModel& g = models[static_cast<size_t>(near)];
            if (sparse < 0) return near;
            // A long thin prop (a rail) counts as no bigger than kSparseRadius: what it loses are its
            // thin parts, whose size has nothing to do with its length.
            float e[3] = {g.half.x, g.half.y, g.half.z};
            std::sort(e, e + 3);
            const float size = e[2] > 4 * e[1] ? std::min(g.radius, kSparseRadius) : g.radius;
            g.distant = sparse;
            g.distantFrom = std::max(kFarFromMin * 2, size * kDistantPerRadius);
            return near;
        }
        const int distant = simpler(Simplify::Distant, built, 8);
        GpuModel& g = models[static_cast<size_t>(near)];  // taken after the uploads, which may move the list
        g.far = far;
        g.farFrom = std::max(kFarFromMin, g.radius * kFarPerRadius);
        if (distant < 0) return near;
        g.distant = distant;
        g.distantFrom = std::max(g.farFrom * 2, g.radius * kDistantPerRadius);
        return near;
    }

    int uploadMesh(const ModelDesc& d, bool build = true) {
        if (build) buildModelMesh(d, scratch);
        GpuModel g;
        g.desc = &d;
        g.matte = std::all_of(d.materials.begin(), d.materials.end(),
                              [](const ModelMaterial& m) { return m.gloss <= kMatteGloss; });
        g.flatFaces = g.matte;
        for (size_t i = 0; g.flatFaces && i + 2 < scratch.indices.size(); i += 3) {
            const ModelVertex& a = scratch.vertices[scratch.indices[i]];
            for (int k = 1; k < 3 && g.flatFaces; ++k) {
                const ModelVertex& b = scratch.vertices[scratch.indices[i + static_cast<size_t>(k)]];
                g.flatFaces = std::memcmp(a.normal, b.normal, sizeof a.normal) == 0 &&
                              std::memcmp(a.color, b.color, sizeof a.color) == 0 &&
                              std::memcmp(a.material, b.material, sizeof a.material) == 0 &&
                              std::memcmp(a.glow, b.glow, sizeof a.glow) == 0;
            }
        }
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.vertices.size() * sizeof(ModelVertex)),
                     scratch.vertices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(ModelVertex);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ModelVertex, pos)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ModelVertex, normal)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ModelVertex, color)));
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ModelVertex, material)));
        glVertexAttribPointer(10, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(ModelVertex, glow)));
        for (int a = 0; a < 11; ++a)
            glEnableVertexAttribArray(static_cast<GLuint>(a));
        for (int a = 4; a < 10; ++a)
            glVertexAttribDivisor(static_cast<GLuint>(a), 1);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(scratch.indices.size() * sizeof(uint32_t)),
                     scratch.indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        g.indexCount = static_cast<int>(scratch.indices.size());
        Vec3 lo = scratch.boundsMin, hi = scratch.boundsMax;
        g.centre = (G(lo) + G(hi)) * 0.5f;
        g.half = (G(hi) - G(lo)) * 0.5f;
        g.radius = glm::length(g.half);
        models.push_back(g);
        int i = static_cast<int>(models.size()) - 1;
        if (build) modelIndex[&d] = i;
        return i;
    }

    // Builds every model the scenes have named so far, so a model first shown late (a truck chosen
    // in the garage, an enemy arriving) costs its frame nothing.
    void buildLoadedModels() {
        const auto& all = loadedModels();
        for (; libraryBuilt < all.size(); ++libraryBuilt)
            if (model(all[libraryBuilt].get()) < 0) upload(*all[libraryBuilt]);
    }

    // Instances are read from the shared buffer at `first`; the attribute pointers say where.
    void bindInstances(unsigned buffer, uint32_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        const GLsizei stride = sizeof(Instance);
        const size_t base = static_cast<size_t>(first) * sizeof(Instance);
        for (int c = 0; c < 4; ++c)
            glVertexAttribPointer(
                static_cast<GLuint>(4 + c), 4, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<void*>(base + offsetof(Instance, m) + c * 4 * sizeof(float)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, tint)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, params)));
    }

    void drawModel(int m, unsigned buffer, uint32_t first, uint32_t count) {
        const GpuModel& g = models[static_cast<size_t>(m)];
        glBindVertexArray(g.vao);
        bindInstances(buffer, first);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(count));
    }

    const ScatterCache& scatterCache(const Scatter& s, const ScatterLayout& lay) {
        uint64_t h = s.layoutHash() ^ (static_cast<uint64_t>(std::hash<float>{}(lay.length)) * 31 + lay.tile);
        for (auto& c : scatters)
            if (c->component == s.handle()) {
                if (c->hash != h) layOut(s, lay, *c, h);
                return *c;
            }
        scatters.push_back(std::make_unique<ScatterCache>());
        ScatterCache& c = *scatters.back();
        c.component = s.handle();
        layOut(s, lay, c, h);
        return c;
    }

    void layOut(const Scatter& s, const ScatterLayout& lay, ScatterCache& c, uint64_t hash) {
        c.hash = hash;
        c.groups.clear();
        c.instances.clear();
        struct Laid {
            int model;  // the GPU model: a name listed twice is still one draw
            float z;
            Instance inst;
        };
        std::vector<ScatterCopy> copies;
        layScatter(s, lay.length, copies);
        std::vector<Laid> laid;
        laid.reserve(copies.size());
        for (const ScatterCopy& cp : copies) {
            int gm = s.models[cp.model].data ? model(s.models[cp.model].data.get()) : -1;
            if (gm < 0) continue;
            glm::mat4 m = glm::mat4_cast(G(Quat::euler(0, cp.yaw, 0)));
            m[0] *= cp.scale, m[1] *= cp.scale, m[2] *= cp.scale;
            m[3] = glm::vec4(G(cp.position), 1);
            Laid l{gm, cp.position.z, {}};
            std::memcpy(l.inst.m, glm::value_ptr(m), sizeof l.inst.m);
            l.inst.tint[0] = cp.tint.r, l.inst.tint[1] = cp.tint.g, l.inst.tint[2] = cp.tint.b;
            l.inst.tint[3] = cp.tint.a;
            // Far hills keep a fifth of their colour through the haze: silhouettes on the horizon.
            l.inst.params[0] = 0, l.inst.params[1] = s.far ? 0.8f : 1.0f, l.inst.params[2] = 0,
            l.inst.params[3] = 0;
            laid.push_back(l);
        }
        std::stable_sort(laid.begin(), laid.end(), [](const Laid& a, const Laid& b) {
            return a.model != b.model ? a.model < b.model : a.z < b.z;
        });
        for (size_t i = 0; i < laid.size();) {
            size_t j = i;
            ScatterGroup g;
            g.model = laid[i].model;
            g.first = static_cast<uint32_t>(c.instances.size());
            for (; j < laid.size() && laid[j].model == laid[i].model; ++j) {
                g.z.push_back(laid[j].z);
                c.instances.push_back(laid[j].inst);
            }
            g.count = static_cast<uint32_t>(j - i);
            c.groups.push_back(std::move(g));
            i = j;
        }
    }

    // The dome: rings of directions from a little below the horizon to overhead. Below the horizon
    // it only has to fill the gap between the horizon and where the ground ends at the far plane
    // (0.2 degrees down from a driver's eye, 2 degrees from 35 m up); lower, the ground covers it,
    // and every pixel of a band there would be rasterised only to fail the depth test.
    void buildSky() {
        const float elevations[] = {-kSkyBand, 0, 2, 5, 9, 14, 21, 30, 42, 56, 72, 90};
        const int rings = static_cast<int>(std::size(elevations)), seg = 36;
        std::vector<float> dirs;
        std::vector<uint32_t> idx;
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < seg; ++s) {
                float e = glm::radians(elevations[r]), a = 2 * kPi * static_cast<float>(s) / seg;
                dirs.insert(dirs.end(), {std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)});
            }
        for (int r = 0; r + 1 < rings; ++r)
            for (int s = 0; s < seg; ++s) {
                uint32_t a = static_cast<uint32_t>(r * seg + s),
                         b = static_cast<uint32_t>(r * seg + (s + 1) % seg);
                idx.insert(idx.end(), {a, b + seg, b, a, a + seg, b + seg});
            }
        skyIndices = static_cast<int>(idx.size());
        skyBandIndices = 6 * seg;  // the first ring's: under the horizon
        glGenVertexArrays(1, &skyVao);
        glGenBuffers(1, &skyVbo);
        glGenBuffers(1, &skyIbo);
        glBindVertexArray(skyVao);
        glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dirs.size() * sizeof(float)), dirs.data(),
                     GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        glEnableVertexAttribArray(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                     idx.data(), GL_STATIC_DRAW);
        // Stars: fixed directions over the upper half, the same every night.
        std::vector<float> stars;
        SeededRandom rng(7);
        for (int i = 0; i < 700; ++i) {
            float y = rng.unit(), a = 2 * kPi * rng.unit(), rxz = std::sqrt(1 - y * y);
            float b = 0.35f + 0.65f * rng.unit() * rng.unit();
            stars.insert(stars.end(), {rxz * std::cos(a), y, rxz * std::sin(a), b});
        }
        starCount = 700;
        glGenVertexArrays(1, &starVao);
        glGenBuffers(1, &starVbo);
        glBindVertexArray(starVao);
        glBindBuffer(GL_ARRAY_BUFFER, starVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stars.size() * sizeof(float)), stars.data(),
                     GL_STATIC_DRAW);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glEnableVertexAttribArray(0);
        glGenVertexArrays(1, &emptyVao);
        glBindVertexArray(0);
    }

    // The shadow map (high quality): what the sun sees of the casters, as an 8-bit coverage map (1 lit,
    // 0 under a caster) over a square of ground. Only the ground receives shadows and every caster
    // stands above it, so coverage answers what a depth comparison would; an 8-bit lookup costs the
    // software rasteriser less than a depth-compare one, with the same four-texel filtering.
    void ensureShadowMap(int size) {
        if (size == shadowSize) return;
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        shadowTex = shadowFbo = 0;
        shadowSize = size;
        if (size <= 0) return;
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float border[4] = {1, 1, 1, 1};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, shadowTex, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    void ensureInstanceCapacity(size_t n) {
        if (n <= instanceCapacity && instanceVbo) return;
        instanceCapacity = std::max<size_t>(n + n / 2, 4096);
        if (!instanceVbo) glGenBuffers(1, &instanceVbo);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() {
    release();
}

void Renderer::release() {
    Impl& r = *impl_;
    if (!r.objects[0].id) return;
    for (GpuModel& g : r.models) {
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
        glDeleteVertexArrays(1, &g.vao);
    }
    r.models.clear();
    r.modelIndex.clear();
    r.libraryBuilt = 0;
    r.scatters.clear();
    r.farModels.clear();
    r.ensureShadowMap(0);
    if (r.instanceVbo) glDeleteBuffers(1, &r.instanceVbo);
    r.instanceVbo = 0;
    r.instanceCapacity = 0;
    for (unsigned* b : {&r.skyVbo, &r.skyIbo, &r.starVbo})
        if (*b) glDeleteBuffers(1, b), *b = 0;
    for (unsigned* a : {&r.skyVao, &r.emptyVao, &r.starVao})
        if (*a) glDeleteVertexArrays(1, a), *a = 0;
    for (Program* p : {&r.objects[0], &r.objects[1], &r.matte[0], &r.matte[1], &r.ground[0], &r.ground[1],
                       &r.groundFlat, &r.depth, &r.flat, &r.pool, &r.sky, &r.disc, &r.starProgram}) {
        if (p->id) glDeleteProgram(p->id);
        *p = Program{};
    }
    r.particles.release();
}

bool Renderer::init(std::string& err) {
    Impl& r = *impl_;
    const std::string lamps = std::string("#define LIGHTS\n") + shaders::kLamps;
    // The sky under the horizon is all haze by the dome's lower edge.
    const std::string skyBand =
        "#define SKY_BAND_FADE " + std::to_string(1 / std::sin(glm::radians(kSkyBand))) + "\n";
    if (!link(r.objects[0], shaders::kLitVertex, shaders::kLitFragment, "", err) ||
        !link(r.objects[1], shaders::kLitVertex, shaders::kLitFragment, lamps, err) ||
        !link(r.matte[0], shaders::kLitVertex, shaders::kLitFragment, "#define MATTE\n", err) ||
        !link(r.matte[1], shaders::kLitVertex, shaders::kLitFragment, "#define MATTE\n" + lamps, err) ||
        !link(r.ground[0], shaders::kLitVertex, shaders::kLitFragment, "#define PIXEL\n", err) ||
        !link(r.ground[1], shaders::kLitVertex, shaders::kLitFragment, "#define PIXEL\n#define SHADOWS\n",
              err) ||
        !link(r.groundFlat, shaders::kLitVertex, shaders::kLitFragment,
              "#define PIXEL\n#define MATTE\n#define FLAT_FACES\n", err) ||
        !link(r.depth, shaders::kDepthVertex, shaders::kDepthFragment, "", err) ||
        !link(r.flat, shaders::kFlatVertex, shaders::kFlatFragment, "", err) ||
        !link(r.pool, shaders::kPoolVertex, shaders::kPoolFragment, "", err) ||
        !link(r.sky, shaders::kSkyVertex, shaders::kSkyFragment, skyBand, err) ||
        !link(r.disc, shaders::kDiscVertex, shaders::kDiscFragment, "", err) ||
        !link(r.starProgram, shaders::kStarVertex, shaders::kStarFragment, "", err))
        return false;
    r.buildSky();
    for (int k = 0; k < 5; ++k) {
        r.primitives[k] = primitive(static_cast<MeshKind>(k));
        r.primitiveModel[k] = r.upload(r.primitives[k]);
    }
    r.items.reserve(8192);
    r.shadowItems.reserve(8192);
    r.staged.reserve(8192);
    r.uploads.reserve(16384);
    r.batches.reserve(512);
    r.shadowBatches.reserve(512);
    r.lamps.reserve(256);
    r.transparent.reserve(256);
    r.ensureInstanceCapacity(16384);
    return r.particles.init(err);
}

void Renderer::draw(int width, int height) {
    Impl& r = *impl_;
    stats_ = RenderStats{};
    Environment* env = Environment::active();
    Camera* cam = Camera::main();
    const Color zenith = env ? env->sky : cam ? cam->background : Color{0.55f, 0.75f, 0.95f, 1};
    const Color fogColor = env ? env->fog : zenith;
    const Color horizon = env && env->horizon.a > 0 ? env->horizon : fogColor;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glClearColor(fogColor.r, fogColor.g, fogColor.b, 1);
    glClearStencil(0);
    if (!cam || width <= 0 || height <= 0) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        return;
    }
    r.buildLoadedModels();

    int level = 1;
    if (const KeyInfo* k = KeyRegistry::find(kGraphicsQualityKey); k && k->hasFirstRun) level = k->firstInt;
    if (Engine::exists())
        if (Store* st = Engine::current().store()) level = st->getInt(kGraphicsQualityKey, level);
    const RenderQuality q = renderQuality(level);
    stats_.quality = std::clamp(level, 0, 2);

    // The sun: a directional Light wins over the environment's direction.
    Vec3 sunTravel = env ? env->sunDirection : Vec3{-0.4f, -1, 0.5f};
    Color sunColor = env ? env->sun : Color{1, 0.97f, 0.9f, 1};
    float sunIntensity = 1;
    for (Handle h : Light::enabledList()) {
        auto* l = dynamic_cast<Light*>(resolveComponent(h));
        if (!l || l->type != LightType::Directional || !l->object().activeInHierarchy()) continue;
        sunTravel = l->transform().forward();
        sunColor = l->color;
        sunIntensity = l->intensity;
    }
    const glm::vec3 toSun = -glm::normalize(G(sunTravel));
    const glm::vec3 sunRgb = glm::vec3(sunColor.r, sunColor.g, sunColor.b) * sunIntensity;
    const bool lampsOn = env && env->lampsOn;
    const float amb = env ? env->ambient : 0.35f;
    const Color skyAmb = env ? env->skyAmbient : Color{1, 1, 1, 1};
    const Color groundAmb = env ? env->groundAmbient : Color{1, 1, 1, 1};

    // Camera: left-handed view space (+z into the screen) to GL's clip space, no axis mirrored.
    const Transform& ct = cam->transform();
    const glm::vec3 camPos = G(ct.position());
    const glm::quat camRot = G(ct.rotation());
    const glm::vec3 camFwd = camRot * glm::vec3(0, 0, 1);
    const glm::mat4 view = glm::mat4_cast(glm::conjugate(camRot)) * glm::translate(glm::mat4(1), -camPos);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float farClip = std::max(cam->farClip, cam->nearClip + 1);
    const glm::mat4 viewProj =
        glm::perspectiveLH_NO(glm::radians(cam->fieldOfView), aspect, cam->nearClip, farClip) * view;
    glm::vec4 planes[6];
    {
        glm::mat4 t = glm::transpose(viewProj);
        planes[0] = t[3] + t[0], planes[1] = t[3] - t[0], planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1], planes[4] = t[3] + t[2], planes[5] = t[3] - t[2];
        for (auto& p : planes)
            p /= glm::length(glm::vec3(p));
    }
    auto inView = [&](glm::vec3 c, float rad) {
        for (auto& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -rad) return false;
        return true;
    };
    const float drawDistance = std::min(q.drawDistance, farClip);
    // Screen pixels a metre spans one metre away: a thing of radius r at distance d covers about
    // r / d times this many pixels either way from its centre.
    const float pixelsPerRadian =
        0.5f * static_cast<float>(height) / std::tan(glm::radians(cam->fieldOfView) * 0.5f);
    // Fog ends where the drawing does, so nothing pops in at the draw distance.
    const float fogEnd = env ? std::min(env->fogEnd, drawDistance) : 1e6f;
    const float fogStart = env ? std::min(env->fogStart, fogEnd * 0.7f) : 1e6f - 1;
    const glm::vec2 fog(1.0f / std::max(fogEnd - fogStart, 0.001f),
                        -fogStart / std::max(fogEnd - fogStart, 0.001f));

    // Shadows fall within a square of ground round a point ahead of the camera.
    const RenderQuality::Shadows shadowKind =
        env && env->shadowStrength > 0 && toSun.y > 0.05f ? q.shadows : RenderQuality::Shadows::None;
    const bool shadows = shadowKind != RenderQuality::Shadows::None;
    const glm::vec3 flatFwd = glm::length(glm::vec2(camFwd.x, camFwd.z)) > 1e-3f
                                  ? glm::normalize(glm::vec3(camFwd.x, 0, camFwd.z))
                                  : glm::vec3(0, 0, 1);
    const float R = q.shadowRadius;
    glm::vec3 shadowCentre = camPos + flatFwd * (R * 0.6f);
    shadowCentre.y = 0;
    glm::mat4 shadowViewProj(1), shadowMatrix(1);
    if (shadowKind == RenderQuality::Shadows::Map) {
        r.ensureShadowMap(q.shadowMapSize);
        glm::vec3 up = std::fabs(toSun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        glm::mat4 lightRot = glm::lookAtLH(glm::vec3(0), -toSun, up);
        glm::vec3 c = glm::vec3(lightRot * glm::vec4(shadowCentre, 1));
        // Whole texels only: the shadows' edges do not crawl as the camera moves.
        float texel = 2 * R / static_cast<float>(r.shadowSize);
        c.x = std::floor(c.x / texel) * texel;
        c.y = std::floor(c.y / texel) * texel;
        shadowViewProj =
            glm::orthoLH_NO(c.x - R, c.x + R, c.y - R, c.y + R, c.z - 4 * R, c.z + 4 * R) * lightRot;
        shadowMatrix = glm::translate(glm::mat4(1), glm::vec3(0.5f)) *
                       glm::scale(glm::mat4(1), glm::vec3(0.5f)) * shadowViewProj;
    }

    // ---- what is drawn: objects ----
    r.items.clear();
    r.shadowItems.clear();
    r.staged.clear();
    r.transparent.clear();
    r.lamps.clear();
    const glm::vec3 focus = camPos + flatFwd * 18.0f;  // lamps here matter most
    auto addLamp = [&](glm::vec3 pos, glm::vec3 dir, bool spot, Color c, float intensity, float range,
                       float angle) {
        if (range <= 0 || intensity <= 0 || r.lamps.size() == r.lamps.capacity()) return;
        float d = glm::length(pos - focus);
        if (d > range + 60) return;
        Impl::Lamp l;
        l.pos = glm::vec4(pos, 1.0f / (range * range));
        float cosOuter = spot ? std::cos(glm::radians(angle * 0.5f)) : -2.0f;
        float cosInner = spot ? std::cos(glm::radians(angle * 0.3f)) : -1.0f;
        l.color = glm::vec4(c.r * intensity, c.g * intensity, c.b * intensity,
                            1.0f / std::max(cosInner - cosOuter, 1e-3f));
        l.spot = glm::vec4(dir, cosOuter);
        l.range = range;
        l.angle = spot ? angle : 360;
        l.score = d - range * 0.5f;
        r.lamps.push_back(l);
    };
    // cls: 0 stands on the ground, 1 drawn matte, 2 with the ground (meshes bigger than kGroundRadius,
    // and the big ones below), 3 a layer of the ground (those of them that lie flat at its level).
    // `floor`: the height below which the copy is cut off.
    auto stage = [&](int m, const glm::mat4& world, Color tint, float glow, bool castShadows, int cls = 0,
                     float fogCap = 1, float reach = 0, float floor = kNoFloor) {
        const GpuModel& g = r.models[static_cast<size_t>(m)];
        glm::vec3 c = glm::vec3(world * glm::vec4(g.centre, 1));
        float scale = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                                glm::length(glm::vec3(world[2]))});
        float rad = g.radius * scale;
        float dist = glm::length(c - camPos);
        bool groundClass = rad > kGroundRadius;
        // Half its height in the world, and how high its top is.
        const float halfHeight = std::fabs(world[0].y) * g.half.x + std::fabs(world[1].y) * g.half.y +
                                 std::fabs(world[2].y) * g.half.z;
        const float top = c.y + halfHeight;
        // Others take their fog at their corners, which a triangle tens of metres long (a road
        // piece's shoulders and lines, a hill) is too long for: those are drawn with the ground,
        // whose pixel shader takes it. Not what casts a shadow, which the shadow map would lay on
        // itself.
        if (groundClass || (rad > kPixelFogRadius && (!castShadows || top <= kShadowPlane))) cls = 2;
        if (cls == 2 && 2 * halfHeight <= kLayerThickness && top <= kLayerTop) cls = 3;
        // Too small to see (a far car's lamps): each copy costs the rasteriser its vertices whatever
        // its size, so what would cover a pixel or two is left out, and its shadow with it. A lamp
        // that glows keeps its dot further off.
        const bool tiny =
            !groundClass && rad * pixelsPerRadian < (glow > 0 ? kGlowPixels : kMinPixels) * dist;
        bool visible =
            !tiny && inView(c, rad) && (groundClass || dist - rad < (reach > 0 ? reach : drawDistance));
        // What lies flat on the ground (the road's asphalt) has no shadow to cast: pressed onto the
        // ground it would only darken itself.
        bool caster = !tiny && shadows && castShadows && !groundClass &&
                      glm::length(glm::vec2(c.x - shadowCentre.x, c.z - shadowCentre.z)) < R + rad &&
                      top > kShadowPlane;
        if (lampsOn && !g.desc->lights.empty() && dist < 150)
            for (const ModelLight& ml : g.desc->lights)
                addLamp(glm::vec3(world * glm::vec4(G(ml.at), 1)),
                        glm::normalize(glm::mat3(world) * G(ml.direction)), ml.spot, ml.color, ml.intensity,
                        ml.range, ml.angle);
        if ((!visible && !caster) || r.staged.size() == r.staged.capacity()) return;
        const int near = m;
        const float lodScale = std::max(scale, 0.25f) * q.detail;
        if (g.distant >= 0 && dist > g.distantFrom * lodScale)
            m = g.distant;
        else if (g.far >= 0 && dist > g.farFrom * lodScale)
            m = g.far;
        Instance in;
        std::memcpy(in.m, glm::value_ptr(world), sizeof in.m);
        in.tint[0] = tint.r, in.tint[1] = tint.g, in.tint[2] = tint.b, in.tint[3] = tint.a;
        in.params[0] = glow, in.params[1] = fogCap, in.params[2] = floor, in.params[3] = 0;
        const uint32_t idx = static_cast<uint32_t>(r.staged.size());
        r.staged.push_back(in);
        if (tint.a < 0.999f) {
            if (visible && r.transparent.size() < r.transparent.capacity()) r.transparent.push_back({idx, m});
            return;
        }
        const bool mirrored = glm::determinant(glm::mat3(world)) < 0;
        uint64_t key = static_cast<uint64_t>(cls) << 61 | static_cast<uint64_t>(m) << 40 |
                       static_cast<uint64_t>(mirrored) << 39 | (distanceBits(dist) >> 1);
        // The ground's layers lowest first, by the millimetre: one is drawn over another.
        if (cls == 3)
            key = uint64_t{3} << 61 | layerBits(top) << 40 | static_cast<uint64_t>(m) << 19 |
                  static_cast<uint64_t>(mirrored) << 18 | (distanceBits(dist) >> 14);
        if (visible && r.items.size() < r.items.capacity()) r.items.push_back({key, idx, m, mirrored});
        // The shadow pass needs no order but the model's, and a shadow's outline no detail: the far mesh.
        if (caster && r.shadowItems.size() < r.shadowItems.capacity()) {
            const int sm = g.far >= 0 ? g.far : near;
            r.shadowItems.push_back(
                {static_cast<uint64_t>(sm) << 40 | static_cast<uint64_t>(mirrored) << 39, idx, sm, mirrored});
        }
    };

    for (Handle h : MeshRenderer::enabledList()) {
        auto* mr = dynamic_cast<MeshRenderer*>(resolveComponent(h));
        if (!mr || !mr->object().activeInHierarchy()) continue;
        const ModelRef& ref = mr->shownModel();
        int m = ref.data ? r.model(ref.data.get()) : r.primitiveModel[static_cast<int>(mr->mesh)];
        if (m < 0) m = r.upload(*ref.data);  // a model loaded outside any scene (a test's own)
        Color c = mr->shownColor();
        float glow = mr->emissive ? 1.0f : 0.0f;
        if (auto* l = mr->object().getComponent<Light>();
            l && l->enabled() && l->type != LightType::Directional && l->intensity > 0) {
            // A light's own mesh glows in the light's colour; a lamp at intensity 0 is dark.
            glow = 1;
            float k = 0.5f * (0.6f + 0.4f * l->intensity);
            c = {std::fmin(1.0f, (c.r + l->color.r) * k), std::fmin(1.0f, (c.g + l->color.g) * k),
                 std::fmin(1.0f, (c.b + l->color.b) * k), c.a};
        }
        // What glows through is lit the same by either shader, so it takes the cheaper one too.
        const bool matte = glow >= 1 || r.models[static_cast<size_t>(m)].matte;
        stage(m, worldMatrix(mr->transform()), c, glow, mr->castShadows, matte ? 1 : 0);
    }
    // Lights: lit at night (by day the sun drowns them); those without a mesh of their own show as a
    // small glowing ball.
    for (Handle h : Light::enabledList()) {
        auto* l = dynamic_cast<Light*>(resolveComponent(h));
        if (!l || l->type == LightType::Directional || !l->object().activeInHierarchy()) continue;
        glm::vec3 p = G(l->transform().position());
        if (lampsOn && l->cullingMask != 0)
            addLamp(p, G(l->transform().forward()), l->type == LightType::Spot, l->color, l->intensity * 1.5f,
                    l->range, l->spotAngle);
        if (l->object().getComponent<MeshRenderer>() || l->intensity <= 0) continue;
        float rad = 0.15f + 0.1f * std::fmin(l->intensity, 4.0f);
        stage(r.primitiveModel[static_cast<int>(MeshKind::Sphere)],
              glm::scale(glm::translate(glm::mat4(1), p), glm::vec3(rad)), l->color, 1, false);
    }

    // ---- what is drawn: props ----
    // Scatters gone with their scene free their copies.
    for (size_t i = 0; i < r.scatters.size();) {
        if (!dynamic_cast<Scatter*>(resolveComponent(r.scatters[i]->component)))
            r.scatters.erase(r.scatters.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    for (Handle h : Scatter::enabledList()) {
        auto* s = dynamic_cast<Scatter*>(resolveComponent(h));
        if (!s || !s->object().activeInHierarchy()) continue;
        const ScatterLayout lay = layoutOf(*s);
        const ScatterCache& cache = r.scatterCache(*s, lay);
        const glm::mat4 base = worldMatrix(s->transform());
        const glm::mat4 inv = glm::inverse(base);
        const float camZ = (inv * glm::vec4(camPos, 1)).z, shadowZ = (inv * glm::vec4(shadowCentre, 1)).z;
        const float ahead =
            s->far ? farClip : (s->range > 0 ? std::min(s->range, drawDistance) : drawDistance);
        const float behind = s->far ? 400.0f : kPropsBehind;
        const bool casts = shadows && s->castShadows;
        // Far hills keep a fifth of their colour through the haze: silhouettes on the horizon.
        const float fogCap = s->far ? 0.8f : 1.0f;
        // The copies seen, and those whose shadows fall on the square of ground that takes them.
        float lo = camZ - behind, hi = camZ + ahead;
        if (casts) lo = std::min(lo, shadowZ - R - 6), hi = std::max(hi, shadowZ + R + 6);
        // A tiled scatter repeats its length along z; the copies near the camera come from the tiles
        // round it, each placed by the scatter's matrix moved by whole tiles.
        int k0 = 0, k1 = 0;
        if (lay.tile && lay.length > 0) {
            k0 = static_cast<int>(std::floor((lo - 10) / lay.length));
            k1 = static_cast<int>(std::floor(hi / lay.length));
        }
        for (int k = k0; k <= k1; ++k) {
            const float off = static_cast<float>(k) * lay.length;
            const glm::mat4 parent =
                k == 0 ? base : base * glm::translate(glm::mat4(1), glm::vec3(0, 0, off));
            for (const ScatterGroup& g : cache.groups) {
                auto a = std::lower_bound(g.z.begin(), g.z.end(), lo - off);
                auto b = std::upper_bound(a, g.z.end(), hi - off);
                for (auto it = a; it != b; ++it) {
                    const Instance& in = cache.instances[g.first + static_cast<uint32_t>(it - g.z.begin())];
                    const Color tint{in.tint[0], in.tint[1], in.tint[2], in.tint[3]};
                    // A scattered prop stands on the ground at its origin: what it sinks below that
                    // is cut off, as the ground it stands in hides nothing drawn after it.
                    const glm::mat4 world = parent * glm::make_mat4(in.m);
                    stage(g.model, world, tint, 0, casts, 1, fogCap, ahead, s->far ? kNoFloor : world[3].y);
                }
            }
        }
    }

    // ---- batches: one draw call per model ----
    auto byKey = [](const Impl::Item& a, const Impl::Item& b) { return a.key < b.key; };
    std::sort(r.items.begin(), r.items.end(), byKey);
    std::sort(r.shadowItems.begin(), r.shadowItems.end(), byKey);
    r.uploads.clear();
    r.batches.clear();
    r.shadowBatches.clear();
    auto group = [&](const std::vector<Impl::Item>& items, std::vector<Impl::Batch>& out) {
        for (size_t i = 0; i < items.size();) {
            const Impl::Item& first = items[i];
            Impl::Batch b{first.model, static_cast<uint32_t>(r.uploads.size()), 0, first.mirrored,
                          0,           static_cast<int>(first.key >> 61)};
            const float* m = r.staged[first.instance].m;
            // A layer keeps its place by height: its key's bits, exact in a float.
            b.nearest = b.cls == 3 ? static_cast<float>((first.key >> 40) & 0x1fffff)
                                   : glm::length(glm::vec3(m[12], m[13], m[14]) - camPos);
            const uint64_t g = first.key >> 39;
            for (; i < items.size() && items[i].key >> 39 == g && items[i].model == first.model &&
                   items[i].mirrored == first.mirrored;
                 ++i) {
                r.uploads.push_back(r.staged[items[i].instance]);
                ++b.count;
            }
            out.push_back(b);
        }
    };
    group(r.items, r.batches);
    group(r.shadowItems, r.shadowBatches);
    // Near to far across models, then the ground (its layers by height): what stands on the road
    // hides the road beneath it.
    std::sort(r.batches.begin(), r.batches.end(), [](const Impl::Batch& a, const Impl::Batch& b) {
        return a.cls != b.cls ? a.cls < b.cls : a.nearest < b.nearest;
    });
    // Far to near for what is seen through.
    std::sort(r.transparent.begin(), r.transparent.end(), [&](const Impl::Seen& a, const Impl::Seen& b) {
        const float *ma = r.staged[a.instance].m, *mb = r.staged[b.instance].m;
        return glm::length(glm::vec3(ma[12], ma[13], ma[14]) - camPos) >
               glm::length(glm::vec3(mb[12], mb[13], mb[14]) - camPos);
    });
    const uint32_t transparentFirst = static_cast<uint32_t>(r.uploads.size());
    for (const Impl::Seen& t : r.transparent)
        r.uploads.push_back(r.staged[t.instance]);
    r.ensureInstanceCapacity(r.uploads.size());
    glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(r.uploads.size() * sizeof(Instance)),
                    r.uploads.data());

    // ---- lamps: the nearest few ahead of the camera ----
    std::sort(r.lamps.begin(), r.lamps.end(),
              [](const Impl::Lamp& a, const Impl::Lamp& b) { return a.score < b.score; });
    const int lightCount = std::min({static_cast<int>(r.lamps.size()), q.maxLights, kMaxLights});
    stats_.lights = lightCount;
    // Unused lamps are black and out of reach: the shaders always add all of them.
    glm::vec4 lightPos[kMaxLights], lightColor[kMaxLights], lightSpot[kMaxLights];
    for (int i = 0; i < kMaxLights; ++i) {
        const bool used = i < lightCount;
        const Impl::Lamp* l = used ? &r.lamps[static_cast<size_t>(i)] : nullptr;
        lightPos[i] = used ? l->pos : glm::vec4(0, -1e4f, 0, 1);
        lightColor[i] = used ? l->color : glm::vec4(0, 0, 0, 1);
        lightSpot[i] = used ? l->spot : glm::vec4(0, -1, 0, -2);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // models wind clockwise seen from outside

    // ---- shadow map (high quality) ----
    if (shadowKind == RenderQuality::Shadows::Map) {
        glBindFramebuffer(GL_FRAMEBUFFER, r.shadowFbo);
        glViewport(0, 0, r.shadowSize, r.shadowSize);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);  // every caster writes the same 0: order does not matter
        glDisable(GL_CULL_FACE);
        glUseProgram(r.depth.id);
        glUniformMatrix4fv(r.depth.viewProj, 1, GL_FALSE, glm::value_ptr(shadowViewProj));
        for (const Impl::Batch& b : r.shadowBatches) {
            r.drawModel(b.model, r.instanceVbo, b.first, b.count);
            ++stats_.shadowDrawCalls;
        }
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glClearColor(fogColor.r, fogColor.g, fogColor.b, 1);
    }
    // Cleared after the shadow map: a clear that opens the frame's drawing is done tile by tile as it
    // is drawn; one left behind by a switch of target would be written out and read back.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // ---- main pass ----
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    auto setUniforms = [&](const Program& p) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(p.camPos, 1, glm::value_ptr(camPos));
        glUniform3fv(p.sunDir, 1, glm::value_ptr(toSun));
        glUniform3fv(p.sunColor, 1, glm::value_ptr(sunRgb));
        glUniform3f(p.skyAmbient, skyAmb.r * amb, skyAmb.g * amb, skyAmb.b * amb);
        glUniform3f(p.groundAmbient, groundAmb.r * amb, groundAmb.g * amb, groundAmb.b * amb);
        glUniform3f(p.zenith, zenith.r, zenith.g, zenith.b);
        glUniform3f(p.horizon, horizon.r, horizon.g, horizon.b);
        glUniform1f(p.nightGlow, lampsOn ? 1.0f : 0.0f);
        glUniform2fv(p.fog, 1, glm::value_ptr(fog));
        glUniform3f(p.fogColor, fogColor.r, fogColor.g, fogColor.b);
        glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
        glUniform1f(p.shadowStrength, env ? env->shadowStrength : 0.0f);
        glUniform1i(p.shadowMap, 0);
        glUniform4fv(p.lightPos, kMaxLights, glm::value_ptr(lightPos[0]));
        glUniform4fv(p.lightColor, kMaxLights, glm::value_ptr(lightColor[0]));
        glUniform4fv(p.lightSpot, kMaxLights, glm::value_ptr(lightSpot[0]));
    };
    int unflushed = 0;  // triangles drawn since the last flush
    auto drawBatch = [&](const Impl::Batch& b) {
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        r.drawModel(b.model, r.instanceVbo, b.first, b.count);
        ++stats_.drawCalls;
        stats_.instances += static_cast<int>(b.count);
        const int triangles =
            static_cast<int>(b.count) * r.models[static_cast<size_t>(b.model)].indexCount / 3;
        stats_.triangles += triangles;
        // The software rasteriser starts on a frame's triangles only when they are flushed: handed
        // over every few thousand, both cores are busy from early in the frame while this thread goes
        // on with the vertices of the rest.
        unflushed += triangles;
        if (b.cls < 2 && unflushed >= kFlushTriangles) {
            glFlush();
            unflushed = 0;
        }
    };

    // ---- the sky's band under the horizon, then the ground's layers: with no depth test ----
    // The band fills the gap between the horizon and the ground's far end, and the ground's layers,
    // lowest first, all that lies under it: the rest of the scene is drawn over them. Nothing is
    // tested against them, which spares the rasteriser a depth test and a depth write on most of the
    // screen; in return nothing else may reach below the ground (a scattered prop is cut off at its
    // origin; far scenery is built with a floor at the fields' height). The camera is above the
    // ground, so all of it lies under the horizon, and the sky's dome above it is drawn last, where
    // nothing was.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);  // the dome is seen from inside
    auto drawSky = [&](int first, int count) {
        glUseProgram(r.sky.id);
        glUniformMatrix4fv(r.sky.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(r.sky.camPos, 1, glm::value_ptr(camPos));
        glUniform3f(r.sky.zenith, zenith.r, zenith.g, zenith.b);
        glUniform3f(r.sky.horizon, horizon.r, horizon.g, horizon.b);
        glUniform3f(r.sky.haze, fogColor.r, fogColor.g, fogColor.b);
        glUniform3fv(r.sky.sunDir, 1, glm::value_ptr(toSun));
        glUniform3fv(r.sky.sunColor, 1, glm::value_ptr(sunRgb));
        glUniform2f(r.sky.glow, env ? env->sunGlow : 0.0f, 10.0f);
        glBindVertexArray(r.skyVao);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
        ++stats_.drawCalls;
    };
    drawSky(0, r.skyBandIndices);
    glEnable(GL_CULL_FACE);
    const bool mapped = shadowKind == RenderQuality::Shadows::Map;
    if (mapped) glBindTexture(GL_TEXTURE_2D, r.shadowTex);
    const Program* groundProgram = nullptr;
    auto drawGround = [&](int cls) {
        for (const Impl::Batch& b : r.batches) {
            if (b.cls != cls) continue;
            const Program& p = !mapped && r.models[static_cast<size_t>(b.model)].flatFaces
                                   ? r.groundFlat
                                   : r.ground[mapped ? 1 : 0];
            if (&p != groundProgram) setUniforms(*(groundProgram = &p));
            drawBatch(b);
        }
        glFrontFace(GL_CW);
    };
    // With the shadow map they wait for what stands on them: the driver makes whatever first samples
    // the map wait for it to be finished, and by then it is.
    if (!mapped) {
        drawGround(3);
        // The rasteriser starts on the most pixels while the rest is on its way.
        glFlush();
        unflushed = 0;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CLIP_DISTANCE0);  // at each copy's floor

    // What stands on the ground, near to far, then the props.
    const Program& standing = r.objects[lightCount > 0 ? 1 : 0];
    setUniforms(standing);
    for (const Impl::Batch& b : r.batches)
        if (b.cls == 0) drawBatch(b);
    // Every vehicle handed over before the props.
    glFlush();
    unflushed = 0;
    glFrontFace(GL_CW);
    const Program& propProgram = r.matte[lightCount > 0 ? 1 : 0];
    setUniforms(propProgram);
    for (const Impl::Batch& b : r.batches)
        if (b.cls == 1) drawBatch(b);
    glFrontFace(GL_CW);

    // What else is drawn with the ground (far hills), tested against what stands before it.
    groundProgram = nullptr;
    if (mapped) drawGround(3);
    drawGround(2);
    glDisable(GL_CLIP_DISTANCE0);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Flat shadows (medium quality): the casters pressed onto the ground along the sun, darkening
    // each pixel once: the stencil counts, so overlapping casters do not darken twice.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    if (shadowKind == RenderQuality::Shadows::Flat) {
        glUseProgram(r.flat.id);
        glUniformMatrix4fv(r.flat.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(r.flat.sunDir, 1, glm::value_ptr(toSun));
        glUniform2fv(r.flat.fog, 1, glm::value_ptr(fog));
        // Full shadow leaves an upward face its ambient light only.
        float ambUp = luminance(skyAmb) * amb, sunUp = luminance(sunColor) * sunIntensity * toSun.y;
        float k = 1 - env->shadowStrength * sunUp / std::max(ambUp + sunUp, 1e-3f);
        glUniform4f(r.flat.flat, kShadowPlane, k, shadowCentre.x, shadowCentre.z);
        glUniform2f(r.flat.fade, R, R > 0 ? 5.0f / R : 0.0f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, 0, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        // The faces turned to the sun cover the whole shadow; pressed onto the ground they keep their
        // winding seen from above, and those turned away flip it: culled, they cost nothing.
        glEnable(GL_CULL_FACE);
        for (const Impl::Batch& b : r.shadowBatches) {
            glFrontFace(b.mirrored ? GL_CCW : GL_CW);
            r.drawModel(b.model, r.instanceVbo, b.first, b.count);
            ++stats_.shadowDrawCalls;
        }
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_BLEND);
    }

    // Pools of lamplight on the ground: each lamp's reach on it, brightened by its light over the
    // ambient light the ground already has.
    if (lightCount > 0) {
        glUseProgram(r.pool.id);
        glUniformMatrix4fv(r.pool.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform2fv(r.pool.fog, 1, glm::value_ptr(fog));
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ONE);  // ground * (1 + light / ambient)
        glBindVertexArray(r.emptyVao);
        // Per channel: under a blue night sky, warm lamplight must come out warm, not blue.
        const glm::vec3 ambUp = glm::max(glm::vec3(skyAmb.r, skyAmb.g, skyAmb.b) * amb, glm::vec3(0.04f));
        for (int i = 0; i < lightCount; ++i) {
            const Impl::Lamp& l = r.lamps[static_cast<size_t>(i)];
            const glm::vec3 p(l.pos);
            const float reach2 = l.range * l.range - p.y * p.y;
            if (p.y <= 0.05f || reach2 <= 0) continue;
            const float reach = std::sqrt(reach2);
            glm::vec3 dir(l.spot.x, 0, l.spot.z);
            glm::vec3 centre(p.x, kShadowPlane, p.z), along(reach, 0, 0), across(0, 0, reach);
            if (l.angle < 180 && glm::length(dir) > 0.5f) {
                // A light aimed along the road lights the ground ahead of it, within its cone.
                dir = glm::normalize(dir);
                float half =
                    std::min(reach, reach * std::tan(glm::radians(std::min(l.angle, 150.0f) * 0.5f)) + 1);
                centre += dir * (reach * 0.5f);
                along = dir * (reach * 0.55f);
                across = glm::vec3(-dir.z, 0, dir.x) * half;
            }
            glUniform3fv(r.pool.centre, 1, glm::value_ptr(centre));
            glUniform3fv(r.pool.along, 1, glm::value_ptr(along));
            glUniform3fv(r.pool.across, 1, glm::value_ptr(across));
            glUniform4fv(r.pool.pos, 1, glm::value_ptr(l.pos));
            glUniform4f(r.pool.color, l.color.r / ambUp.r, l.color.g / ambUp.g, l.color.b / ambUp.b,
                        l.color.w);
            glUniform4fv(r.pool.spot, 1, glm::value_ptr(l.spot));
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
            ++stats_.drawCalls;
        }
        glDisable(GL_BLEND);
    }

    // ---- the sky above the horizon: only where nothing was drawn ----
    drawSky(r.skyBandIndices, r.skyIndices - r.skyBandIndices);
    if (env && env->stars > 0) {
        glEnable(GL_PROGRAM_POINT_SIZE);
        glUseProgram(r.starProgram.id);
        glUniformMatrix4fv(r.starProgram.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(r.starProgram.camPos, 1, glm::value_ptr(camPos));
        glUniform1f(r.starProgram.stars, env->stars);
        glBindVertexArray(r.starVao);
        glDrawArrays(GL_POINTS, 0, r.starCount);
        glDisable(GL_PROGRAM_POINT_SIZE);
        ++stats_.drawCalls;
    }
    const float sunSize = env ? env->sunSize : 0;
    if (sunSize > 0 && glm::dot(toSun, camFwd) > 0) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(r.disc.id);
        glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), toSun);
        right = glm::length(right) > 1e-4f ? glm::normalize(right) : glm::vec3(1, 0, 0);
        const glm::vec3 up = glm::cross(toSun, right);
        glUniformMatrix4fv(r.disc.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(r.disc.camPos, 1, glm::value_ptr(camPos));
        glUniform3fv(r.disc.sunDir, 1, glm::value_ptr(toSun));
        glUniform3fv(r.disc.right, 1, glm::value_ptr(right));
        glUniform3fv(r.disc.up, 1, glm::value_ptr(up));
        glUniform1f(r.disc.size, std::tan(glm::radians(sunSize)));
        const glm::vec3 disc = glm::min(sunRgb * 1.6f + glm::vec3(0.25f), glm::vec3(1.0f));
        glUniform3fv(r.disc.sunColor, 1, glm::value_ptr(disc));
        glBindVertexArray(r.emptyVao);
        glEnable(GL_CLIP_DISTANCE0);  // at the horizon: a low sun sets behind the ground
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glDisable(GL_CLIP_DISTANCE0);
        glDisable(GL_BLEND);
        ++stats_.drawCalls;
    }

    // Particles belong here: after the opaque world and the sky, before what is seen through, with
    // the depth test on and depth writes off.

    // ---- what is seen through ----
    if (!r.transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        setUniforms(standing);
        for (uint32_t i = 0; i < r.transparent.size(); ++i) {
            r.drawModel(r.transparent[i].model, r.instanceVbo, transparentFirst + i, 1);
            ++stats_.drawCalls;
            ++stats_.instances;
        }
        glDisable(GL_BLEND);
    }

    r.particles.draw(glm::value_ptr(viewProj), ct.right(), ct.up());
    stats_.particleDrawCalls = r.particles.draws();

    glFlush();  // the same for the rest of the scene while the canvases are laid out
    // Leave GL as the UI drawn next expects it.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    stats_.models = static_cast<int>(r.models.size());
}

}  // namespace zv
