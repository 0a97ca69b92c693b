/*
 * Turns a mount towards the point where the tagged enemy should be when a round arrives.
 * aimDirection estimates the enemy's velocity from successive positions and rejects points out of
 * range or outside the cone; update then turns at a limited rate towards that point or back to the
 * rest pose.
 */
#include "combat/MountAim.h"

#include <cmath>

#include "core/Tags.h"
#include "gameplay/playerControler.h"
#include "platform/loop/time.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "traffic/traffic_rules.h"

namespace {
constexpr float kDeg = 3.14159265f / 180;
}

void MountAim::start() {
    rest_ = transform().localRotation();
}

bool MountAim::aimDirection(zv::Vec3& out) {
    if (!target) target = zv::findWithTag(Tag::enemy_hehe);
    zv::Object* t = target.get();
    if (!t || !t->activeInHierarchy()) {
        // Forgetting the last position keeps a reappearing enemy from getting a huge velocity.
        seen_ = false;
        return false;
    }
    // The body's middle, not its origin at road level.
    zv::Vec3 at = t->transform().position();
    if (auto* c = t->getComponent<zv::BoxCollider>()) at = c->bounds().center;
    const float dt = zv::Time::deltaTime();
    zv::Vec3 vel = seen_ && dt > 0 ? (at - lastTarget_) / dt : zv::Vec3{};
    lastTarget_ = at;
    seen_ = true;

    const zv::Transform* parent = transform().parent();
    const zv::Vec3 ahead = parent ? parent->forward() : zv::Vec3::forward();
    const zv::Vec3 from = transform().position();
    playerControler* pc = traffic::controllerOf(&object());
    const float speed = roundSpeed + (pc ? pc->speed : 0);
    // Where the enemy will be when a round gets there: two passes are plenty at these speeds.
    zv::Vec3 aim = at;
    // With a target 60 away receding at 20 and rounds at 100, the passes give 72, then 74.4.
    for (int i = 0; i < 2; ++i)
        aim = at + vel * (zv::distance(aim, from) / speed);
    zv::Vec3 d = aim - from;
    const float len = d.length();
    if (len < 1e-3f || len > range) return false;
    d = d / len;
    // The cone is measured from the parent's forward, so the mount's own turning does not move it.
    if (zv::dot(d, ahead) < std::cos(cone * kDeg)) return false;
    out = d;
    return true;
}

void MountAim::update() {
    zv::Vec3 d;
    zv::Quat want;
    if (aimDirection(d)) {
        want = zv::Quat::lookRotation(d);
        // Converts the world rotation into the parent's space, since the local rotation is set
        // below.
        if (const zv::Transform* p = transform().parent()) want = p->rotation().inverse() * want;
    } else {
        want = rest_;
    }
    transform().setLocalRotation(
        zv::rotateTowards(transform().localRotation(), want, turnRate * zv::Time::deltaTime()));
}

ZV_COMPONENT(MountAim) {
    ZV_FIELDS(target, range, cone, turnRate, roundSpeed);
}
