/*
 * Answers a tagged marker entering the trigger with a new road segment. The tag selects one of
 * four template lists, and a random entry is cloned at the target's z. The frame update moves
 * nothing and only reports a missing target.
 */
#include "traffic/road_new.h"

#include <string>

#include "core/Tags.h"
#include "platform/physics/collider.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "traffic/traffic_rules.h"

void road_new::update() {
    // Said once per spell without a target, not every frame: the log is read by people and tests.
    if (!target_road)
        traffic::logOnce(missingSaid_, "kuch to ha");
    else
        missingSaid_ = false;
}

void road_new::onTriggerEnter(zv::Collider& other) {
    zv::Object& marker = other.object();
    const std::vector<zv::Ref<zv::Object>>* set = nullptr;
    if (marker.compareTag(Tag::NewRoad))
        set = &road;
    else if (marker.compareTag(Tag::NewRoadBeach))
        set = &road_beach;
    else if (marker.compareTag(Tag::NewRoadDesert))
        set = &road_desert;
    else if (marker.compareTag(Tag::NewRoadNight))
        set = &road_night;
    // Colliders with other tags also enter this volume and are ignored.
    if (!set) return;
    zv::Object* target = target_road.get();
    if (!target) return;  // said by the frame update
    if (set->empty()) {
        traffic::logOnce(emptySaid_, "road_new: no segments for markers tagged '" + marker.tag() + "'");
        return;
    }
    int pick = zv::Random::range(0, static_cast<int>(set->size()));
    zv::Object* tmpl = (*set)[pick].get();
    if (!tmpl) {
        zv::log("road_new: segment " + std::to_string(pick) + " for '" + marker.tag() + "' is missing");
        return;
    }
    i = pick;
    // Reached only after the target, list and template checks pass, so a failed one leaves the
    // marker in place. Once destroyed, it cannot bring a second segment.
    zv::destroy(&marker);
    zv::instantiate(*tmpl, {0, 0, target->transform().position().z}, zv::Quat::identity());
}

ZV_COMPONENT(road_new) {
    ZV_FIELDS(road, road_beach, road_desert, road_night, target_road, i);
}
