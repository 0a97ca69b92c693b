/*
 * At start, picks the template set for the stored environment, measures each template along z and
 * lays the pieces end to end. Each update then compares the camera's z with every piece and moves
 * those left behind to the far end of the row. extents_ and roadLength are indexed by template,
 * while roads and templateOf_ are indexed by piece and must stay in step. front_ names the piece
 * that the next one is joined to.
 */
#include "traffic/RoadPooling.h"

#include <algorithm>
#include <string>

#include "core/SaveKeys.h"
#include "core/Tags.h"
#include "platform/physics/collider.h"
#include "platform/render/visuals.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "platform/store/prefs.h"
#include "traffic/traffic_rules.h"

namespace zv {
template <>
struct FieldCodec<RoadObjects> {
    // {"roadObject": "@Templates/RoadPlain"}
    static bool read(const Value& v, RoadObjects& out, LoadContext& ctx, std::string& err) {
        const Value* r = v.kind == Value::Map ? v.member("roadObject") : nullptr;
        // Exactly one key is accepted, so a misspelt or additional key is reported as an error
        // instead of being ignored.
        if (!r || v.map.size() != 1) {
            err = "expected {\"roadObject\": \"@Path\"}";
            return false;
        }
        return FieldCodec<Ref<Object>>::read(*r, out.roadObject, ctx, err);
    }
    static void remap(RoadObjects& r, const RemapFn& fn) { FieldCodec<Ref<Object>>::remap(r.roadObject, fn); }
};
}  // namespace zv

const std::vector<RoadObjects>& RoadPooling::setFor(int env) const {
    const std::vector<RoadObjects>* sets[] = {
        &MineroadObjects1, &MineroadObjects2, &MineroadObjects3, &MineroadObjects4, &MineroadObjects5,
        &MineroadObjects6, &MineroadObjects7, &MineroadObjects8, &MineroadObjects9, &MineroadObjects10};
    return env >= 0 && env < 10 ? *sets[env] : MineroadObjects1;
}

// Returns false and leaves out untouched when the piece has no mesh renderer; the temporary copy
// is destroyed either way.
bool RoadPooling::measure(zv::Object& tmpl, Extent& out) {
    // At the origin and unrotated, the copy's world bounds are directly offsets from the piece's
    // own position.
    zv::Object* copy = zv::instantiate(tmpl, zv::Vec3::zero(), zv::Quat::identity());
    copy->setActive(false);  // measured only: it never joins the world
    bool found = false;
    if (zv::MeshRenderer* first = copy->getComponentInChildren<zv::MeshRenderer>(true)) {
        // The first renderer counts whatever its layer, so a piece with nothing on the asphalt
        // layers still gets an extent.
        zv::Bounds b = first->bounds();
        zv::Vec3 lo = b.min(), hi = b.max();
        std::vector<zv::MeshRenderer*> all;
        copy->getComponentsInChildren(all, true);
        for (zv::MeshRenderer* r : all) {
            // Only child renderers whose layer bit is in the mask widen the extent: mask 256 takes
            // layer 8 and leaves out layer 9. The & 31 keeps the shift within 32 bits.
            if (&r->object() == copy || !(asphaltLayer & (1 << (r->object().layer() & 31)))) continue;
            zv::Bounds rb = r->bounds();
            lo.z = std::min(lo.z, rb.min().z);
            hi.z = std::max(hi.z, rb.max().z);
        }
        out = {lo.z, hi.z};
        found = true;
    }
    zv::destroy(copy);
    return found;
}

void RoadPooling::start() {
    roadObjects = setFor(zv::Prefs::GetInt(Key::SelectedEnv));
    // Without a main camera, a reference set in the scene stays in use.
    if (zv::Camera* cam = zv::Camera::main()) reference = &cam->object();

    const size_t T = roadObjects.size();
    extents_.assign(T, {});
    roadLength.assign(T, 0);
    std::vector<bool> usable(T, false);
    for (size_t t = 0; t < T; ++t) {
        zv::Object* tmpl = roadObjects[t].roadObject.get();
        if (tmpl && measure(*tmpl, extents_[t])) {
            usable[t] = true;
            roadLength[t] = extents_[t].front - extents_[t].back;
        } else {
            zv::log("RoadPooling: road template " + std::to_string(t) + " is missing or has no renderer");
        }
    }
    if (std::find(usable.begin(), usable.end(), true) == usable.end()) {
        traffic::logOnce(warned_, "RoadPooling: no road template to lay");
        // Switching the animation off makes update return early, as there is no row to move.
        animateNow = false;
        return;
    }

    zv::Object* all = zv::Object::create(std::string(Name::AllRoads));
    // One piece of each usable template is made per round, so the templates alternate along the
    // road. Three usable templates and a pool of 10 give 30 pieces.
    for (int a = 0; a < roadAmountInPool; ++a)
        for (size_t t = 0; t < T; ++t) {
            if (!usable[t]) continue;
            zv::Object& tmpl = *roadObjects[t].roadObject;
            zv::Object* piece =
                zv::instantiate(tmpl, tmpl.transform().position(), tmpl.transform().rotation());
            piece->transform().setParent(&all->transform());
            roads.emplace_back(piece);
            templateOf_.push_back(static_cast<int>(t));
        }

    // Each piece starts where the one before it ends, whatever the two lengths.
    for (size_t k = 1; k < roads.size(); ++k) {
        zv::Transform& prev = roads[k - 1]->transform();
        zv::Transform& cur = roads[k]->transform();
        // With the previous piece at z 0 and its front at 50, a piece whose back is -20 goes to z
        // 70, so its rear edge lands on 50.
        float z = prev.position().z + extents_[templateOf_[k - 1]].front - extents_[templateOf_[k]].back;
        cur.setPosition({0, cur.position().y, z});
        advance();
    }
    index = 0;
    front_ = static_cast<int>(roads.size()) - 1;
}

void RoadPooling::advance() {
    index = roadObjects.empty() ? 0 : (index + 1) % static_cast<int>(roadObjects.size());
}

void RoadPooling::update() {
    if (!animateNow || roads.empty()) return;
    zv::Object* ref = reference.get();
    if (!ref) {
        traffic::logOnce(warned_, "RoadPooling: no camera to lay the road ahead of");
        return;
    }
    float r = ref->transform().position().z;
    for (size_t i = 0; i < roads.size(); ++i) {
        zv::Object* piece = roads[i].get();
        advance();
        if (!piece) continue;
        const int t = templateOf_[i];
        zv::Transform& pt = piece->transform();
        // A piece stays until the camera is more than two of its lengths past its position: at z
        // 100 with length 50, it moves once the camera passes 200.
        if (r <= pt.position().z + 2 * roadLength[t]) continue;
        zv::Object* front = roads[front_].get();
        if (!front) continue;  // a piece destroyed from outside leaves the row where it ends
        // A row of one piece is its own front and steps on by its own length.
        float z = front->transform().position().z + extents_[templateOf_[front_]].front - extents_[t].back;
        pt.setPosition({0, pt.position().y, z});
        // Updated inside the loop, so a second piece moved in the same frame joins the one just
        // placed.
        front_ = static_cast<int>(i);
    }
}

ZV_COMPONENT(RoadPooling) {
    ZV_FIELDS(reference, animateNow, roadAmountInPool, asphaltLayer, MineroadObjects1, MineroadObjects2,
              MineroadObjects3, MineroadObjects4, MineroadObjects5, MineroadObjects6, MineroadObjects7,
              MineroadObjects8, MineroadObjects9, MineroadObjects10, roadWidth);
}
