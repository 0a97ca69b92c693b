/*
 * Turns component fields into what is to be drawn, and keeps lists of the enabled meshes,
 * scatters, lights, cameras and environments. The onEnable and onDisable pairs keep those lists
 * current, and the camera and environment lookups resolve the stored handles on each call. Choices
 * that depend on names, slots or saved keys are made once in awake and read afterwards. A
 * Scatter's fields are expanded into copies by layScatter, while layoutHash shows when they have
 * changed. The codecs and component blocks at the end let scene data fill the fields.
 */
#include "platform/render/visuals.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/object/statics.h"
#include "platform/physics/collider.h"
#include "platform/render/seeded_random.h"
#include "platform/scene/registry.h"
#include "platform/store/keys.h"
#include "platform/store/store.h"

namespace zv {

namespace {
// Enabled cameras and environments, in the order they were enabled: asked for every frame, so kept
// as they come and go instead of searched for among all objects. Looked up by type, since a later
// engine reuses the slots of an earlier one.
std::vector<Handle> g_cameras, g_environments, g_meshes, g_scatters, g_lights;
}  // namespace

// Transforms the corners of the unit box and takes their extremes, so the result is axis-aligned
// in world space and grows with rotation: a cube turned 45 degrees about y gets half extents of
// about 0.707 in x and z. It goes by `mesh` alone. The two vectors returned are the centre and the
// half size.
Bounds MeshRenderer::bounds() const {
    Vec3 half{0.5f, 0.5f, 0.5f};
    if (mesh == MeshKind::Plane) half.y = 0;
    if (mesh == MeshKind::Quad) half.z = 0;
    const Transform& t = transform();
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the signs: i = 5 (binary 101) gives +x, -y, +z.
        Vec3 corner{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z};
        Vec3 p = t.transformPoint(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

Camera* Camera::main() {
    // A handle that no longer resolves, or resolves to another type, is skipped. Of several tagged
    // cameras the one enabled first wins; `depth` plays no part.
    for (Handle h : g_cameras)
        if (auto* c = dynamic_cast<Camera*>(resolveComponent(h)); c && c->object().tag() == "MainCamera")
            return c;
    return nullptr;
}
void Camera::onEnable() {
    trackEnabled(g_cameras, handle());
}
void Camera::onDisable() {
    untrackEnabled(g_cameras, handle());
}

void MeshRenderer::awake() {
    // The name tells copies of a crowd apart in the scene file; the slot tells apart a pool's clones,
    // which share a name. Both are the same in every run.
    uint32_t h = 2166136261u;
    // FNV-1a over the name's bytes. The cast keeps a non-ASCII char from being sign-extended into
    // the high bits where char is signed.
    for (char c : object().name())
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    pick_ = mixBits(h ^ mixBits(object().handle().slot));
}
const ModelRef& MeshRenderer::shownModel() const {
    return variants.empty() ? model : variants[pick_ % variants.size()];
}
// Drops the low 11 bits so that paint and model don't move in step. With three of each and no
// shift, model 1 would always wear paint 1. With four of each, a pick_ of 6000 gives model 0 (6000
// % 4) and paint 2 (6000 >> 11).
Color MeshRenderer::shownColor() const {
    return palette.empty() ? color : palette[(pick_ >> 11) % palette.size()];
}
void MeshRenderer::onEnable() {
    trackEnabled(g_meshes, handle());
}
void MeshRenderer::onDisable() {
    untrackEnabled(g_meshes, handle());
}
// This is the live list, not a copy: enabling or disabling a renderer while walking it changes
// what is being walked.
const std::vector<Handle>& MeshRenderer::enabledList() {
    return g_meshes;
}

// A new field that affects the copies must be added here too, or changing it goes unnoticed.
// Models count by name, not by their loaded data, and `vary` enters through layoutSeed.
uint64_t Scatter::layoutHash() const {
    StateHasher h;
    for (const ModelRef& m : models)
        h.add(std::string_view(m.name));
    for (const Color& c : palette)
        h.add(c.r), h.add(c.g), h.add(c.b), h.add(c.a);
    h.add(static_cast<int32_t>(seed)), h.add(length), h.add(spacing), h.add(jitter), h.add(chance);
    h.add(x.x), h.add(x.y), h.add(static_cast<int32_t>(sides)), h.add(stagger), h.add(turn), h.add(yaw.x),
        h.add(yaw.y);
    h.add(scale.x), h.add(scale.y), h.add(y), h.add(castShadows), h.add(far), h.add(range);
    const uint64_t ls = layoutSeed();
    h.bytes(&ls, sizeof ls);
    return h.value();
}
uint64_t Scatter::layoutSeed() const {
    // Going through uint32_t stops a negative seed from filling the upper half: -1 becomes
    // 0xFFFFFFFF. With `vary`, the mixed slot is laid over bits 20 to 51, so the low 20 bits still
    // come from `seed` alone.
    const uint64_t s = static_cast<uint64_t>(static_cast<uint32_t>(seed));
    return vary ? s ^ (static_cast<uint64_t>(mixBits(object().handle().slot + 1)) << 20) : s;
}
void Scatter::onEnable() {
    trackEnabled(g_scatters, handle());
}
void Scatter::onDisable() {
    untrackEnabled(g_scatters, handle());
}
const std::vector<Handle>& Scatter::enabledList() {
    return g_scatters;
}

void layScatter(const Scatter& s, float length, std::vector<ScatterCopy>& out) {
    out.clear();
    // A spacing near zero would give an enormous number of steps, or a division by zero. `out` is
    // already cleared, so the caller gets no stale copies. The `length` here is the argument;
    // s.length is not consulted.
    if (s.models.empty() || s.spacing <= 0.01f || length <= 0) return;
    SeededRandom rng(s.layoutSeed());
    // Both sides draw from one generator, +x first, so a change in the number of +x steps also
    // changes the -x copies. A `sides` other than 1 or -1 lays both.
    for (float side : {1.0f, -1.0f}) {
        if ((side > 0 && s.sides == -1) || (side < 0 && s.sides == 1)) continue;
        const float z0 = side < 0 && s.stagger ? s.spacing * 0.5f : 0.0f;
        // With length 100 and spacing 10 this gives 10 steps, z 0 to 90; staggered, 10 steps from
        // 5 to 95. The small subtraction keeps a quotient rounded just above a whole number from
        // adding a step at the very end. A length below z0 gives no steps.
        const int steps = static_cast<int>(std::ceil((length - z0) / s.spacing - 1e-4f));
        for (int i = 0; i < steps; ++i) {
            const float z = z0 + static_cast<float>(i) * s.spacing;  // no running sum: no drift down the road
            // The order of the draws is part of the layout: adding, removing or swapping one
            // changes what follows for the same seed.
            bool keep = rng.unit() < s.chance;
            // A jitter of 0.25 at spacing 10 shifts a copy by up to 2.5 either way, so the first
            // may fall below 0.
            float zz = z + (rng.unit() * 2 - 1) * s.jitter * s.spacing;
            float xx = rng.range(s.x);
            float yaw = rng.range(s.yaw) + (side < 0 && s.turn ? 180.0f : 0.0f);
            float sc = rng.range(s.scale);
            size_t mi = rng.below(s.models.size());
            Color tint = s.palette.empty() ? Color{} : s.palette[rng.below(s.palette.size())];
            if (keep) out.push_back({mi, {side * xx, s.y, zz}, yaw, sc, tint});
        }
    }
}

void Light::onEnable() {
    trackEnabled(g_lights, handle());
}
void Light::onDisable() {
    untrackEnabled(g_lights, handle());
}
const std::vector<Handle>& Light::enabledList() {
    return g_lights;
}

void LookSwitch::awake() {
    Store* store = Engine::current().store();
    chosen_ = -1;
    for (size_t i = 0; i < options.size() && chosen_ < 0; ++i) {
        // A missing or empty condition always holds, so options after it are never reached.
        if (i >= when.size() || when[i].key.empty()) {
            chosen_ = static_cast<int>(i);
            break;
        }
        const KeyInfo* k = KeyRegistry::find(when[i].key);
        // The declared first-run value stands in when there is no store, and 0 when the key
        // declares none.
        int first = k && k->hasFirstRun ? k->firstInt : 0;
        int v = store ? store->getInt(when[i].key, first) : first;
        if (v == when[i].value) chosen_ = static_cast<int>(i);
    }
    // An object may stand for several options (the fallback repeats one): it shows if it is chosen.
    Object* shown = chosen_ >= 0 ? options[static_cast<size_t>(chosen_)].get() : nullptr;
    // Compares objects, not indexes: with options A, B, A and index 2 chosen, the A at index 0
    // must not be hidden. If nothing was chosen, every option is switched off.
    for (const Ref<Object>& r : options)
        if (Object* o = r.get(); o && o != shown) o->setActive(false);
    if (shown) shown->setActive(true);
}

Environment* Environment::active() {
    for (Handle h : g_environments)
        if (auto* e = dynamic_cast<Environment*>(resolveComponent(h))) return e;
    return nullptr;
}
void Environment::onEnable() {
    trackEnabled(g_environments, handle());
}
void Environment::onDisable() {
    untrackEnabled(g_environments, handle());
}

template <>
struct FieldCodec<MeshKind> {
    static bool read(const Value& v, MeshKind& out, LoadContext& c, std::string& err) {
        std::string s;
        if (!FieldCodec<std::string>::read(v, s, c, err)) return false;
        // Names match exactly, case included. The error text below repeats this list and has to be
        // kept in step with it.
        static const std::pair<const char*, MeshKind> kinds[] = {{"box", MeshKind::Box},
                                                                 {"cylinder", MeshKind::Cylinder},
                                                                 {"plane", MeshKind::Plane},
                                                                 {"quad", MeshKind::Quad},
                                                                 {"sphere", MeshKind::Sphere}};
        for (auto& [n, k] : kinds)
            if (s == n) {
                out = k;
                return true;
            }
        err = "unknown mesh '" + s + "' (box, cylinder, plane, quad, sphere)";
        return false;
    }
};

template <>
struct FieldCodec<ModelRef> {
    static bool read(const Value& v, ModelRef& out, LoadContext& ctx, std::string& err) {
        if (v.kind == Value::Null) {
            out = {};
            return true;
        }
        std::string name;
        if (!FieldCodec<std::string>::read(v, name, ctx, err)) return false;
        if (name.empty()) {
            out = {};
            return true;
        }
        // Loaded before `out` is touched, so a failed load leaves the previous model in place.
        auto m = loadModel(ctx.contentDir, name, err);
        if (!m) return false;
        out.name = std::move(name);
        out.data = std::move(m);
        return true;
    }
    static std::string print(const ModelRef& r) { return r.name; }
};

template <>
struct FieldCodec<LookCondition> {
    static bool read(const Value& v, LookCondition& out, LoadContext& ctx, std::string& err) {
        std::string s;
        if (!FieldCodec<std::string>::read(v, s, ctx, err)) return false;
        out = {};
        if (s.empty()) return true;
        auto eq = s.find('=');
        const char* end = s.data() + s.size();
        // "night=1" splits at 5 into key "night" and value 1, while "night=1x" fails because
        // parsing stops before the end. "night=" needs the last test: with no digits to read,
        // from_chars returns its start, which here equals `end`.
        if (eq == std::string::npos || eq == 0 ||
            std::from_chars(s.data() + eq + 1, end, out.value).ptr != end || eq + 1 == s.size()) {
            err = "expected \"key=number\" or \"\" (always), got '" + s + "'";
            return false;
        }
        out.key = s.substr(0, eq);
        const KeyInfo* k = KeyRegistry::find(out.key);
        // LookSwitch::awake reads the key with getInt and firstInt, so another type or a misspelt
        // key is refused at load.
        if (!k || k->type != KeyType::Int) {
            err = "'" + out.key + "' is no declared int saved key";
            return false;
        }
        return true;
    }
    static std::string print(const LookCondition& c) {
        return c.key.empty() ? std::string() : c.key + "=" + std::to_string(c.value);
    }
};

ZV_COMPONENT(MeshRenderer) {
    ZV_FIELDS(mesh, model, color, emissive, castShadows, variants, palette);
}
ZV_COMPONENT(Scatter) {
    ZV_FIELDS(models, palette, seed, length, spacing, jitter, chance, x, sides, stagger, turn, yaw, scale, y,
              castShadows, far, range, vary);
}
ZV_COMPONENT(Roadside) {
    ZV_FIELDS(length, tile);
}
ZV_COMPONENT(LookSwitch) {
    ZV_FIELDS(options, when);
}
ZV_COMPONENT(Camera) {
    ZV_FIELDS(fieldOfView, nearClip, farClip, depth, background);
}
ZV_COMPONENT(Light) {
    ZV_FIELDS(color, intensity, range, spotAngle, cullingMask);
    // Bound by hand because its name in scene data differs from the member's.
    t.field("lightType", &Light::type);
}
ZV_COMPONENT(Environment) {
    ZV_FIELDS(sky, horizon, fog, fogStart, fogEnd, sunDirection, sun, sunSize, sunGlow, ambient, skyAmbient,
              groundAmbient, shadowStrength, lampsOn, stars);
}

}  // namespace zv
