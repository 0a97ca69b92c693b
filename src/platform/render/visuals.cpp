#include "platform/render/visuals.h"

#include <algorithm>

#include "platform/physics/collider.h"
#include "platform/scene/registry.h"

namespace zv {

namespace {
// Enabled cameras and environments, in the order they were enabled: asked for every frame, so kept
// as they come and go instead of searched for among all objects. Looked up by type, since a later
// engine reuses the slots of an earlier one.
std::vector<Handle> g_cameras, g_environments;

void track(std::vector<Handle>& list, Handle h) {
    if (list.capacity() == 0) list.reserve(8);
    list.push_back(h);
}
void untrack(std::vector<Handle>& list, Handle h) {
    std::erase(list, h);
}
}  // namespace

Bounds MeshRenderer::bounds() const {
    Vec3 half{0.5f, 0.5f, 0.5f};
    if (mesh == MeshKind::Plane) half.y = 0;
    if (mesh == MeshKind::Quad) half.z = 0;
    const Transform& t = transform();
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 8; ++i) {
        Vec3 corner{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z};
        Vec3 p = t.transformPoint(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

Camera* Camera::main() {
    for (Handle h : g_cameras)
        if (auto* c = dynamic_cast<Camera*>(resolveComponent(h)); c && c->object().tag() == "MainCamera")
            return c;
    return nullptr;
}
void Camera::onEnable() {
    track(g_cameras, handle());
}
void Camera::onDisable() {
    untrack(g_cameras, handle());
}

Environment* Environment::active() {
    for (Handle h : g_environments)
        if (auto* e = dynamic_cast<Environment*>(resolveComponent(h))) return e;
    return nullptr;
}
void Environment::onEnable() {
    track(g_environments, handle());
}
void Environment::onDisable() {
    untrack(g_environments, handle());
}

template <>
struct FieldCodec<MeshKind> {
    static bool read(const Value& v, MeshKind& out, LoadContext& c, std::string& err) {
        std::string s;
        if (!FieldCodec<std::string>::read(v, s, c, err)) return false;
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

ZV_COMPONENT(MeshRenderer) {
    ZV_FIELDS(mesh, color, emissive);
}
ZV_COMPONENT(Camera) {
    ZV_FIELDS(fieldOfView, nearClip, farClip, depth, background);
}
ZV_COMPONENT(Light) {
    ZV_FIELDS(color, intensity, range);
    t.field("lightType", &Light::type);
}
ZV_COMPONENT(Environment) {
    ZV_FIELDS(sky, fog, fogStart, fogEnd, sunDirection, sun, ambient);
}

}  // namespace zv
