#include "traffic/TrafficCar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Tags.h"
#include "gameplay/playerControler.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "traffic/AI_mine.h"
#include "traffic/TrafficPooling.h"
#include "traffic/traffic_rules.h"

namespace {
constexpr float kReached = 0.5f;  // metres short of the next lane's x at which a lane change ends
constexpr float kSteer = 5;  // degrees of a lane change's heading
// Two unit quaternions whose |dot| is this close to 1 are within float precision (about 0.04 degrees).
constexpr float kAligned = 1 - 6e-8f;
}  // namespace

TrafficPooling* TrafficCar::pool() {
    if (!TrafficPoolingInstance) TrafficPoolingInstance = TrafficPooling::Instance();
    return TrafficPoolingInstance.get();
}

void TrafficCar::awake() {
    rigid = getComponent<zv::Rigidbody>();
    if (zv::Rigidbody* rb = rigid.get()) {
        rb->drag = 1;
        rb->angularDrag = 4;
        rb->maxAngularVelocity = 2.5f;
    }
    // Lights have no per-light render modes here: the renderer lights every lamp alike.
    distance = 50;
    zv::setEnabled(bodyCollider, true);
    makeTriggerVolume();
    keepSpareHazard();
    if (zv::Rigidbody* rb = rigid.get())
        rb->setConstraints(zv::Freeze::PositionY | zv::Freeze::RotationX | zv::Freeze::RotationZ);
    _maximumSpeed = maximumSpeed;
}

void TrafficCar::makeTriggerVolume() {
    zv::BoxCollider* body = bodyCollider.get();
    if (!body) {
        traffic::logOnce(warned_, "TrafficCar: '" + object().name() + "' has no body collider");
        return;
    }
    zv::Transform& root = transform();
    zv::Transform* t = root.find(Name::TriggerVolume);
    if (!t) {
        zv::Object* o = zv::Engine::current().createObject(std::string(Name::TriggerVolume), &root);
        o->setActive(false);  // configured before it joins the world
        t = &o->transform();
    }
    // The volume sits where the body collider's box is, in the car's own frame.
    const zv::Transform& bt = body->transform();
    if (&bt == &root) {
        t->setLocalPosition(body->center);
        t->setLocalRotation(zv::Quat::identity());
        t->setLocalScale(zv::Vec3::one());
    } else {
        t->setLocalPosition(root.inverseTransformPoint(bt.transformPoint(body->center)));
        t->setLocalRotation(root.rotation().inverse() * bt.rotation());
        zv::Vec3 rs = root.lossyScale(), bs = bt.lossyScale();
        t->setLocalScale({bs.x / rs.x, bs.y / rs.y, bs.z / rs.z});
    }
    zv::Object& vol = t->object();
    vol.setLayer(zv::kIgnoreRaycastLayer);
    zv::BoxCollider* c = vol.getComponent<zv::BoxCollider>();
    if (!c) c = vol.addComponent<zv::BoxCollider>();
    c->isTrigger = true;
    zv::Vec3 s = body->size;
    c->size = {s.x * 1.5f, s.y, s.z * 3};
    c->center = {0, 0, s.z};  // its rear lines up with the body's rear: it reaches two lengths ahead
    triggerCollider = c;
    vol.setActive(true);
}

// A wreck of the player uses up the hazard part it touched. A pooled car drives on for the whole run, so
// it is armed again when it is placed again, or the traffic would become harmless one car at a time.
void TrafficCar::keepSpareHazard() {
    zv::Transform& root = transform();
    for (size_t i = 0; i < root.childCount(); ++i) {
        zv::Object& c = root.child(i).object();
        if (c.compareTag(Tag::mine) && c.name() != Name::HazardSpare) {
            hazard_ = &c;
            break;
        }
    }
    if (!hazard_ || spare_) return;
    zv::Object* spare = zv::instantiate(*hazard_, &root);
    spare->setName(std::string(Name::HazardSpare));
    spare->setActive(false);
    spare_ = spare;
}

bool TrafficCar::takeBackHazard(zv::Object& part) {
    if (hazard_.get() != &part) return false;
    part.setActive(false);
    return true;
}

void TrafficCar::rearm() {
    if (zv::Object* h = hazard_.get()) {
        if (!h->activeSelf())
            h->setActive(true);  // the part a wreck took out of play: steady frames make nothing
        return;
    }
    zv::Object* spare = spare_.get();
    if (!spare) return;
    zv::Object* h = zv::instantiate(*spare, &transform());  // only after something destroyed the part
    h->setName(std::string(Name::Hazard));
    h->setActive(true);
    hazard_ = h;
}

void TrafficCar::start() {
    invokeRepeating("SpeedUp", 4, 4);
}

void TrafficCar::SpeedUp() {
    distance = 50;
}

void TrafficCar::update() {
    maximumSpeed = traffic::topSpeed(playerControler::pc_speed, maximumSpeed);
    float dt = zv::Time::deltaTime();
    spawnProtection += dt;
    lights(dt);
    wheelRotation += desiredSpeed * 20 * dt;
    zv::Quat spin = zv::Quat::euler(wheelRotation, 0, 0);
    for (auto& w : wheelModels)
        if (zv::Object* o = w.get()) o->transform().setLocalRotation(spin);
}

void TrafficCar::lights(float dt) {
    signalTimer += dt;
    if (signalTimer >= 1) signalTimer = 0;
    float blink = signalTimer < 0.5f ? 1.0f : 0.0f;
    for (auto& r : signalLights) {
        zv::Light* l = r.get();
        if (!l) continue;
        float x = l->transform().localPosition().x;
        switch (signalsOn) {
            case SignalsOn::Off:
                l->intensity = 0;
                break;
            case SignalsOn::Left:
                l->intensity = x < 0 ? blink : 0;
                break;
            case SignalsOn::Right:
                l->intensity = x > 0 ? blink : 0;
                break;
            case SignalsOn::All:
                l->intensity = blink;
                break;
        }
    }
    float k = 10 * dt;
    for (auto& r : headLights)
        if (zv::Light* l = r.get()) l->intensity = zv::lerp(l->intensity, headlightsOn ? 1.0f : 0.0f, k);
    float brake = brakingOn ? 1.0f : headlightsOn ? 0.3f : 0.0f;
    for (auto& r : brakeLights)
        if (zv::Light* l = r.get()) l->intensity = zv::lerp(l->intensity, brake, k);
}

void TrafficCar::fixedUpdate() {
    zv::Rigidbody* rb = rigid.get();
    if (!rb) return;
    volumeBoxValid_ = false;  // the car moves in this step; its contacts come after it
    float dt = zv::Time::deltaTime();
    zv::Transform& t = transform();

    zv::Vec3 p = t.position();
    if (p.x < max_left) {
        tempPos = max_left;
        t.setPosition({max_left, p.y, p.z});
        p = t.position();
    }
    if (p.x > max_right) {
        tempPos = max_right;
        t.setPosition({max_right, p.y, p.z});
    }

    if (Don)
        desiredSpeed = AI_mine::desired_speed;
    else if (immobilized)
        desiredSpeed = zv::lerp(desiredSpeed, 0.0f, dt);
    else
        desiredSpeed = maximumSpeed;
    brakingOn = distance < 100;

    // A heading already on its target is left alone: writing a pose moves the body in the physics world
    // again and makes every later ray of this step re-read the scene's poses.
    zv::Quat q = t.rotation();
    if (std::fabs(zv::dot(q, steeringAngle)) < kAligned) t.setRotation(zv::lerp(q, steeringAngle, 3 * dt));

    rb->setVelocity(zv::slerp(rb->velocity(), t.forward() * desiredSpeed, 3 * dt));
    rb->setAngularVelocity(zv::lerp(rb->angularVelocity(), zv::Vec3::zero(), 10 * dt));

    changeLane();

    zv::RaycastHit hit;
    if (playerMayBeAhead() && zv::Physics::raycast(t.position(), t.forward(), kLookAhead, hit) &&
        hit.collider && hit.collider->object().compareTag(Tag::Player))
        object().setActive(false);  // out of the player's way; the pool places it again
}

// The ray matters only if its first hit can be the player's: when the player's colliders' boxes are not on
// it, the cast would find something else or nothing, and is skipped. The one object tagged "Player" is the
// vehicle's sensor; while none is known every ray is cast, and the search is repeated twice a second.
bool TrafficCar::playerMayBeAhead() {
    zv::Object* player = player_.get();
    if (!player || !player->activeInHierarchy()) {
        double now = zv::Time::time();
        if (now < nextPlayerLookup_) return true;
        nextPlayerLookup_ = now + 0.5;
        player_ = zv::findWithTag(Tag::Player);
        player = player_.get();
        if (!player) return true;
    }
    const zv::Vec3 o = transform().position(), d = transform().forward();
    for (auto& c : player->components()) {
        auto* col = dynamic_cast<zv::Collider*>(c.get());
        if (!col || !col->isActiveAndEnabled()) continue;
        // Slab test of the ray segment against the collider's world box.
        zv::Bounds b = col->bounds();
        const float lo[3] = {b.min().x, b.min().y, b.min().z}, hi[3] = {b.max().x, b.max().y, b.max().z};
        const float org[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z};
        float t0 = 0, t1 = kLookAhead;
        bool hits = true;
        for (int a = 0; a < 3 && hits; ++a) {
            if (std::fabs(dir[a]) < 1e-9f) {
                hits = org[a] >= lo[a] && org[a] <= hi[a];
                continue;
            }
            float u = (lo[a] - org[a]) / dir[a], v = (hi[a] - org[a]) / dir[a];
            if (u > v) std::swap(u, v);
            t0 = std::max(t0, u);
            t1 = std::min(t1, v);
            hits = t0 <= t1;
        }
        if (hits) return true;
    }
    return false;
}

void TrafficCar::changeLane() {
    TrafficPooling* tp = pool();
    if (changingLines == ChangingLines::Straight || !tp || tp->lines.empty()) {
        changingLines = ChangingLines::Straight;
        steeringAngle = zv::Quat::identity();
        return;
    }
    const auto& L = tp->lines;
    const int last = static_cast<int>(L.size()) - 1;
    auto laneX = [&](int i) {
        zv::Object* o = L[i].get();
        return o ? o->transform().position().x : 0.0f;
    };
    float x = transform().position().x;
    if (currentLine < 0 || currentLine > last) {
        changingLines = ChangingLines::Straight;  // a lane the pool has no marker for
        return;
    }
    if (changingLines == ChangingLines::Left) {
        if (currentLine == 0) {
            changingLines = ChangingLines::Straight;
        } else if (x > laneX(currentLine - 1) + kReached) {
            steeringAngle = zv::Quat::angleAxis(-kSteer, zv::Vec3::up());
            signalsOn = SignalsOn::Left;
        } else {
            signalsOn = SignalsOn::Off;
            currentLine -= 1;
            changingLines = ChangingLines::Straight;
        }
    } else {
        if (currentLine == last) {
            changingLines = ChangingLines::Straight;
        } else if (x < laneX(currentLine + 1) - kReached) {
            steeringAngle = zv::Quat::angleAxis(kSteer, zv::Vec3::up());
            signalsOn = SignalsOn::Right;
        } else {
            signalsOn = SignalsOn::Off;
            currentLine += 1;
            changingLines = ChangingLines::Straight;
        }
    }
}

void TrafficCar::measureAhead(zv::Collider& other) {
    if (Don || other.isTrigger) return;
    // The car's hazard part is a trigger too: a solid it reports counts only inside the look-ahead volume.
    if (!volumeBoxValid_ || !isActiveAndEnabled()) {  // a switched-off driver keeps no box up to date
        zv::BoxCollider* v = triggerCollider.get();
        if (!v) return;
        volumeBox_ = v->bounds();
        volumeBoxValid_ = true;
    }
    if (!volumeBox_.intersects(other.bounds())) return;
    distance = zv::distance(transform().position(), other.object().transform().position());
}

void TrafficCar::onCollisionEnter(zv::Collision& c) {
    if (Don || immobilized || spawnProtection < 0.5f) return;
    if (!c.object || !c.object->compareTag(Tag::enemy)) return;
    immobilized = true;
    signalsOn = SignalsOn::All;  // hazard lights while it coasts to a stop
}

void TrafficCar::ChangeLines() {
    if (changingLines != ChangingLines::Straight) return;
    changingLines = zv::Random::range(0, 2) == 0 ? ChangingLines::Left : ChangingLines::Right;
}

void TrafficCar::OnReAligned() {
    rearm();
    spawnProtection = 0;
    immobilized = false;
    if (zv::Rigidbody* rb = rigid.get()) {
        rb->setVelocity(zv::Vec3::zero());
        rb->setAngularVelocity(zv::Vec3::zero());
    }
    signalsOn = SignalsOn::Off;
    changingLines = ChangingLines::Straight;
    maximumSpeed = zv::Random::range(_maximumSpeed, 1.5f * _maximumSpeed);
    distance = 50;
}

ZV_COMPONENT(TrafficCar) {
    ZV_FIELDS(Don, immobilized, bodyCollider, changingLines, currentLine, maximumSpeed, desiredSpeed,
              distance, wheelModels, headLights, brakeLights, signalLights, headlightsOn, brakingOn,
              signalsOn, spawnProtection, engineSound, engineSoundSource, my_sbr, max_left, max_right);
    ZV_HANDLERS(ChangeLines, OnReAligned, SpeedUp);
}
