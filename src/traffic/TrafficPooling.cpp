/*
 * Clones the configured car templates once at start, leaves the copies inactive, and afterwards
 * only moves them. One second later update() begins comparing each car's z with the reference's,
 * and a car outside the window goes to replace(), which activates it, picks a lane and distance,
 * and tells the car it was moved. Later arrivals join the same list through adopt(), so they
 * follow the same rule. Lanes and templates come from the scene's fields, and an empty lane list
 * leaves the pool idle.
 */
#include "traffic/TrafficPooling.h"

#include <string>

#include "platform/object/statics.h"
#include "platform/render/visuals.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "traffic/TrafficCar.h"
#include "traffic/traffic_rules.h"

namespace {
constexpr int kAdoptable = 4;  // cars made after the start that the pool takes without allocating
}  // namespace

namespace zv {
template <>
struct FieldCodec<TrafficCars> {
    // {"trafficCar": "@Templates/Sedan", "frequence": 6}
    static bool read(const Value& v, TrafficCars& out, LoadContext& ctx, std::string& err) {
        if (v.kind != Value::Map) {
            err = "expected {\"trafficCar\": \"@Path\", \"frequence\": n}";
            return false;
        }
        // Without this check a misspelt "frequence" would load quietly and leave the default of 1
        // copy.
        for (auto& [k, _] : v.map)
            if (k != "trafficCar" && k != "frequence") {
                err = "unknown key '" + k + "' in a traffic car record";
                return false;
            }
        const Value* car = v.member("trafficCar");
        if (!car) {
            err = "a traffic car record needs \"trafficCar\"";
            return false;
        }
        if (!FieldCodec<Ref<Object>>::read(*car, out.trafficCar, ctx, err)) return false;
        if (const Value* f = v.member("frequence"))
            if (!FieldCodec<int>::read(*f, out.frequence, ctx, err)) return false;
        return true;
    }
    static void remap(TrafficCars& r, const RemapFn& fn) { FieldCodec<Ref<Object>>::remap(r.trafficCar, fn); }
};
}  // namespace zv

TrafficPooling* TrafficPooling::Instance() {
    // By type: a handle kept from an earlier engine may name a slot this engine has reused.
    auto* p = dynamic_cast<TrafficPooling*>(zv::resolveComponent(instance.handle()));
    // A stale handle or one naming another type casts to null and leads to a fresh search. The
    // result can still be null, so callers must check it.
    if (!p) {
        p = zv::findObjectOfType<TrafficPooling>();
        instance = p;
    }
    return p;
}

void TrafficPooling::start() {
    if (zv::Camera* cam = zv::Camera::main()) reference = &cam->object();
    if (lines.empty()) {
        traffic::logOnce(warned_, "TrafficPooling: no lanes, so no traffic");
        return;
    }
    size_t total = 0;
    // A negative frequence counts as 0, since casting it to size_t would give a huge reservation.
    // Records of 6 and 4 copies reserve 14 slots.
    for (const TrafficCars& rec : trafficCars)
        total += rec.frequence > 0 ? static_cast<size_t>(rec.frequence) : 0;
    _trafficCars.reserve(total + kAdoptable);
    for (const TrafficCars& rec : trafficCars) {
        zv::Object* tmpl = rec.trafficCar.get();
        if (!tmpl || !tmpl->getComponent<TrafficCar>()) {
            zv::log("TrafficPooling: a traffic car template is missing or has no TrafficCar");
            continue;
        }
        for (int k = 0; k < rec.frequence; ++k) {
            zv::Object* copy =
                zv::instantiate(*tmpl, tmpl->transform().position(), tmpl->transform().rotation());
            _trafficCars.emplace_back(copy->getComponent<TrafficCar>());
            // The copy waits at its template's position: with a template at z 0 it stays inactive
            // until the reference passes z 15.
            copy->setActive(false);
        }
    }
    startSequence(wakeUp());
}

zv::Seq TrafficPooling::wakeUp() {
    co_await zv::wait(1);
    animateNow = true;
}

// Adopting a car already in the list changes nothing.
void TrafficPooling::adopt(TrafficCar& car) {
    for (auto& r : _trafficCars)
        if (r.get() == &car) return;
    _trafficCars.emplace_back(&car);
}

void TrafficPooling::update() {
    if (!animateNow || lines.empty()) return;
    zv::Object* ref = reference.get();
    if (!ref) {
        traffic::logOnce(warned_, "TrafficPooling: no camera to place the traffic ahead of");
        return;
    }
    float r = ref->transform().position().z;
    for (auto& h : _trafficCars) {
        TrafficCar* car = h.get();
        if (!car) continue;
        // Inactive cars too: one that got out of the player's way waits here until the camera is past.
        float z = car->transform().position().z;
        // With r at 1000, cars below z 985 or above 1500 are re-placed. New positions lie 50 to
        // 499 ahead, inside that window, so a car just placed is not moved again at once.
        if (r > z + kBehind || r < z - kAhead) replace(*car, r);
    }
}

void TrafficPooling::replace(TrafficCar& car, float r) {
    zv::Object& o = car.object();
    if (!o.activeSelf()) o.setActive(true);
    // The upper bound is exclusive and update() has already returned on an empty list, so i is a
    // valid index.
    int i = zv::Random::range(0, static_cast<int>(lines.size()));
    car.currentLine = i;
    int d = zv::Random::range(kNearest, kFarthest);
    zv::Object* lane = lines[i].get();
    float x = lane ? lane->transform().position().x : 0.0f;
    zv::Transform& t = o.transform();
    t.setPosition({x, t.position().y, r + static_cast<float>(d)});
    t.setRotation(zv::Quat::identity());
    // Sent last, so that the handler finds the new lane, position and rotation already set.
    o.sendMessage("OnReAligned");
}

ZV_COMPONENT(TrafficPooling) {
    ZV_FIELDS(reference, lines, animateNow, trafficCars);
}

ZV_STATICS(TrafficPooling, instance)
