#include "gameplay/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "combat/FireChecker.h"
#include "combat/My_Shooting.h"
#include "core/SaveKeys.h"
#include "core/Tags.h"
#include "gameplay/CountdownGauge.h"
#include "gameplay/LevelManager.h"
#include "gameplay/PlayerChecks.h"
#include "gameplay/playerControler.h"
#include "platform/loop/time.h"
#include "platform/object/statics.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "platform/services/system.h"
#include "platform/store/prefs.h"
#include "platform/ui/widgets.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPooling.h"

namespace autopilot {

namespace {
constexpr float kNever = 1e6f;
constexpr float kLineGain = 8;  // per second: how briskly it closes on its line
constexpr float kSwitchMargin = 0.25f;  // seconds of free road a new line must win by
constexpr float kEnemyRange = 250;  // metres ahead it shoots at the enemy
constexpr float kRocketRange = 180;
constexpr float kHornRange = 80;  // the horn's reach ahead
constexpr float kEndMargin = 1.0f;  // metres kept clear ahead of and behind a car's body
// The traffic's pace follows the player's: between 50 and 70 it draws away from the vehicle, and at
// 25 or less a touch wrecks nothing.
constexpr float kDrawAway = 60;
constexpr float kHarmless = 22;
constexpr float kStalled = 18;  // closing faster than this, a car is not keeping the traffic's pace
constexpr float kRoomToDrawAway = 40;  // metres ahead it needs to speed up through the slow band
constexpr float kBraking = 6;  // metres per second per second: 0.1 a frame at 60 frames a second
}  // namespace

Style careful() {
    return Style{};
}

Style reckless() {
    Style s;
    s.cruise = 140;
    s.nearMissValue = 1.5f;
    s.hugFreeTime = 3;
    s.huntValue = 1.2f;
    s.brakeTime = 2.5f;
    s.horn = true;
    return s;
}

float paceFor(const View& v) {
    if (v.timeLeft >= 1e8f || v.distanceLeft >= 1e8f) return 0;
    return std::max(v.distanceLeft, 0.0f) / std::max(v.timeLeft - kTimeReserve, 1.0f);
}

float timeToMeet(const View& v, const SeenCar& c) {
    const float ahead = (c.z - c.halfLength) - (v.z + v.halfLength) - kEndMargin;
    const float behind = (v.z - v.halfLength) - (c.z + c.halfLength) - kEndMargin;
    if (ahead > 0) {
        const float closing = v.speed - c.vz;
        return closing > 0.05f ? ahead / closing : kNever;
    }
    if (behind > 0) {
        const float closing = c.vz - v.speed;
        return closing > 0.05f ? behind / closing : kNever;
    }
    return 0;
}

float sideGap(const View& v, const SeenCar& c, float x) {
    // A car drifting sideways (changing lanes, knocked about) is taken to cover where it is heading
    // over the next second too.
    const float drift = std::clamp(c.vx, -8.0f, 8.0f);
    const float lo = std::min(c.x, c.x + drift), hi = std::max(c.x, c.x + drift);
    const float nearest = std::clamp(x, lo, hi);
    return std::fabs(x - nearest) - c.halfWidth - v.halfWidth;
}

float Brain::freeTime(const View& v, float x, const SeenCar** blocker) const {
    float t = kHorizon;
    for (int i = 0; i < v.carCount; ++i) {
        const SeenCar& c = v.cars[i];
        if (c.enemy) {
            // The stretch ahead of the enemy, across the road, is where its rams land.
            if (style_.enemyZone <= 0 || c.z < v.z) continue;
            SeenCar zone = c;
            zone.z = c.z + 0.5f * style_.enemyZone;
            zone.halfLength = c.halfLength + 0.5f * style_.enemyZone;
            const float m = timeToMeet(v, zone);
            if (m < t) {
                t = m;
                if (blocker) *blocker = &c;
            }
            continue;
        }
        if (sideGap(v, c, x) >= kClearGap) continue;
        const float m = timeToMeet(v, c);
        if (m < t) {
            t = m;
            if (blocker) *blocker = &c;
        }
    }
    return t;
}

float Brain::speedFor(const View& v, float free, const SeenCar* blocker) const {
    // Hysteresis: once slowed for a car it waits for a clear margin before speeding up again.
    const float limit = blocked_ ? style_.brakeTime + 1.5f : style_.brakeTime;
    if (free >= limit || !blocker) return cruise_;
    // Traffic on the move is left to draw away (from low speeds it is dropped back to a harmless pace,
    // as the traffic closes fastest between 25 and 50); a car that has stopped or is tumbling is met
    // at a harmless speed.
    const bool stalled = blocker->tumbling || v.speed - blocker->vz > kStalled;
    if (stalled) return kHarmless;
    // Only a style that cruises above that band, or a run against the clock, can use it; the others drop
    // back.
    const float room = (blocker->z - blocker->halfLength) - (v.z + v.halfLength);
    const bool fast = style_.cruise >= kDrawAway || paceFor(v) > 0;
    if (fast && (v.speed > 40 || room > kRoomToDrawAway)) return kDrawAway;
    return kHarmless;
}

bool Brain::reachable(const View& v, float x) const {
    const float lo = std::min(v.x, x), hi = std::max(v.x, x);
    const float move = (hi - lo) / kSideSpeed + 0.15f;
    for (int i = 0; i < v.carCount; ++i) {
        const SeenCar& c = v.cars[i];
        if (c.enemy) continue;
        if (sideGap(v, c, std::clamp(c.x, lo, hi)) >= kClearGap) continue;
        if (timeToMeet(v, c) < move + 0.35f) return false;
    }
    return true;
}

bool Brain::clearShot(const View& v) const {
    for (int i = 0; i < v.carCount; ++i) {
        const SeenCar& c = v.cars[i];
        // A rocket that misses flies on: nothing in line ahead, before the target or past it.
        if (c.enemy || c.mine || c.z < v.z) continue;
        if (sideGap(v, c, v.x) < 0.5f) return false;  // it would knock this one over instead
    }
    return true;
}

int Brain::nearMisses(const View& v, float x) const {
    int n = 0;
    for (int i = 0; i < v.carCount; ++i) {
        const SeenCar& c = v.cars[i];
        if (c.enemy || c.mine || c.tumbling || std::fabs(c.vx) > 0.5f) continue;  // no one to brush past
        const float gap = sideGap(v, c, x);
        if (gap < kClearGap || gap > 0.22f) continue;
        const float t = timeToMeet(v, c);
        if (t < kHorizon && v.speed - c.vz > 1) ++n;  // one it closes on and will pass
    }
    return n;
}

float Brain::tiltFor(const View& v, float line) const {
    const float side = std::clamp((line - v.x) * kLineGain, -kSideSpeed, kSideSpeed);
    const float steer = side / std::max(v.sideSpeedPerTilt, 1.0f);
    // The vehicle turns a share of the way from its steer to the tilt each frame: ask for the tilt
    // that lands on the wanted steer next frame.
    const float tilt = v.steer + (steer - v.steer) / std::max(v.steerResponse, 0.05f);
    return std::clamp(tilt, -1.0f, 1.0f);
}

Decision Brain::decide(const View& v) {
    Decision d;
    // A countdown sets the pace when the style's own is too slow for it; the vehicle tops out at 200.
    cruise_ = std::min(std::max(style_.cruise, paceFor(v)), 200.0f);
    const SeenCar* enemy = nullptr;
    for (int i = 0; i < v.carCount; ++i) {
        const SeenCar& c = v.cars[i];
        const float dz = c.z - v.z;
        if (c.enemy && dz > 0 && dz < kEnemyRange && (!enemy || dz < enemy->z - v.z)) enemy = &c;
    }

    float bestLine = haveLine_ ? line_ : v.x, bestScore = -kNever;
    auto consider = [&](float x) {
        if (x < v.limitLeft - 0.01f || x > v.limitRight + 0.01f) return;
        x = std::clamp(x, v.limitLeft, v.limitRight);
        const float free = freeTime(v, x);
        float score = free - 0.03f * std::fabs(x - v.x);
        if (!reachable(v, x)) score -= 2 * kHorizon;  // only when there is no way out at all
        const bool extras = free >= style_.hugFreeTime && v.distanceLeft > kHomeStraight;
        if (extras) score += style_.nearMissValue * static_cast<float>(nearMisses(v, x));
        if (extras && enemy && std::fabs(x - enemy->x) < 0.5f) score += style_.huntValue;
        if (haveLine_ && std::fabs(x - line_) < 0.05f) score += kSwitchMargin;
        if (score > bestScore) {
            bestScore = score;
            bestLine = x;
        }
    };
    if (haveLine_) consider(line_);
    for (int i = 0; i < v.laneCount; ++i)
        consider(v.lanes[i]);
    for (int i = 0; i < v.carCount; ++i) {
        const SeenCar& c = v.cars[i];
        if (c.enemy) {
            consider(c.x);
            continue;
        }
        if (c.mine || c.tumbling || std::fabs(c.vx) > 0.5f) continue;
        if (c.z + c.halfLength < v.z - v.halfLength) continue;  // passed already
        const float off = c.halfWidth + v.halfWidth + kHugGap;
        consider(c.x - off);
        consider(c.x + off);
    }
    line_ = bestLine;
    haveLine_ = true;

    const SeenCar* blockerHere = nullptr;
    const SeenCar* blocker = nullptr;
    const float here = freeTime(v, v.x, &blockerHere);
    const float move = std::fabs(line_ - v.x) / kSideSpeed + 0.15f;
    float danger = freeTime(v, line_, &blocker);
    if (here < move + 0.35f && here < danger) {
        danger = here;
        blocker = blockerHere;
    }
    d.line = line_;
    d.freeTime = danger;
    d.tilt = tiltFor(v, line_);
    d.speed = speedFor(v, danger, blocker);
    // A tumbling car ahead may end up anywhere on the road, and stopped cars are where the traffic piles
    // up and the enemy's rams send cars tumbling: it gets down to a harmless pace before reaching them,
    // whichever lane they are in.
    const float stopping = (v.speed * v.speed - kHarmless * kHarmless) / (2 * kBraking) + 60;
    for (int i = 0; i < v.carCount; ++i) {
        const SeenCar& c = v.cars[i];
        const float dz = c.z - v.z;
        // A bomb lies where it was dropped: keeping out of its lane is enough.
        if (c.enemy || c.mine || dz < -c.halfLength - v.halfLength || dz > stopping) continue;
        const bool stopped = v.speed - c.vz > kStalled;
        if (c.tumbling || (stopped && style_.slowForStopped)) d.speed = std::min(d.speed, kHarmless);
    }
    blocked_ = d.speed < cruise_;
    if (v.speed < d.speed - 0.5f)
        d.accelerate = true;
    else if (v.speed > d.speed + 0.5f && blocked_)
        d.brake = true;
    if (style_.horn && here < style_.brakeTime) {
        for (int i = 0; i < v.carCount; ++i) {
            const SeenCar& c = v.cars[i];
            const float dz = c.z - v.z;
            if (!c.enemy && !c.mine && dz > 0 && dz < kHornRange && sideGap(v, c, v.x) < kClearGap)
                d.horn = true;
        }
    }
    if (enemy && std::fabs(enemy->x - v.x) < enemy->halfWidth + 0.2f) {
        d.fire = true;
        d.rocket = v.rocketReady && enemy->z - v.z < kRocketRange && clearShot(v);
    }
    return d;
}

}  // namespace autopilot

namespace {
using zv::Control;

constexpr float kGhostReach = 30;  // metres
// A bomb's trigger is a 0.8 m box; it is given this much more on each side, as its beacon swings round it.
constexpr float kBombMargin = 0.25f;
constexpr double kOfferThought = 1.0;  // seconds it looks at the revive offer before taking it
constexpr Control kDriven[] = {Control::Accelerate, Control::Brake, Control::Horn, Control::Fire,
                               Control::Rocket};

std::vector<zv::Object*>& scratch() {
    static std::vector<zv::Object*> v = [] {
        std::vector<zv::Object*> r;
        r.reserve(256);
        return r;
    }();
    return v;
}

// The car as a player sees it: its body's box and how it moves.
autopilot::SeenCar seen(zv::Object& o, bool enemy) {
    autopilot::SeenCar c;
    const zv::Vec3 p = o.transform().position();
    c.x = p.x;
    c.z = p.z;
    c.enemy = enemy;
    if (auto* box = o.getComponent<zv::BoxCollider>()) {
        const zv::Vec3 s = o.transform().lossyScale();
        c.halfWidth = 0.5f * std::fabs(box->size.x * s.x);
        c.halfLength = 0.5f * std::fabs(box->size.z * s.z);
    }
    if (auto* body = o.getComponent<zv::Rigidbody>()) {
        const zv::Vec3 vel = body->velocity();
        c.vx = vel.x;
        c.vz = vel.z;
    }
    // A car knocked out of the traffic tumbles: it may end up across the road either way.
    if (auto* driver = o.getComponent<TrafficCar>(); driver && !driver->enabled() && !enemy) {
        c.tumbling = true;
        c.halfWidth = c.halfLength = std::max(c.halfWidth, c.halfLength);
    }
    return c;
}
}  // namespace

const char* Autopilot::outcomeName(int o) {
    switch (o) {
        case Driving:
            return "driving";
        case Completed:
            return "completed";
        case Failed:
            return "failed";
        default:
            return "none";
    }
}

void Autopilot::awake() {
    const auto& req = zv::Input::driverRequest();
    if (req.style.empty()) return;
    brain_ = autopilot::Brain(req.style == "reckless" ? autopilot::reckless() : autopilot::careful());
    quitAtResult_ = req.quitAtResult;
    zv::log("autopilot: " + req.style);
    setEnabled(true);
}

void Autopilot::onEnable() {
    zv::Input::setDriver(this);
}

void Autopilot::onDisable() {
    if (zv::Input::driver() != this) return;
    zv::Input::setDriver(nullptr);
    release(zv::Input::state());
}

void Autopilot::onDestroy() {
    onDisable();
}

void Autopilot::release(zv::InputState& s) {
    for (Control c : kDriven)
        s.held[static_cast<int>(c)] = false;
    s.acceleration.x = 0;
}

bool Autopilot::see(autopilot::View& v) {
    if (!pc_) pc_ = getComponent<playerControler>();
    if (!checks_) checks_ = getComponent<PlayerChecks>();
    if (!level_) level_ = zv::findObjectOfType<LevelManager>();
    if (!rocket_) rocket_ = zv::findObjectOfType<My_Shooting>();
    playerControler* pc = pc_.get();
    if (!pc) return false;
    const zv::Vec3 p = transform().position();
    v.x = p.x;
    v.z = p.z;
    v.speed = pc->speed;
    v.steer = pc->acc_value;
    v.sideSpeedPerTilt = pc->tilControlValue;
    v.steerResponse = pc->LowPassFilterFactor;
    v.limitLeft = pc->max_left;
    v.limitRight = pc->max_right;
    v.laneCount = 0;
    if (TrafficPooling* pool = TrafficPooling::Instance())
        for (auto& l : pool->lines)
            if (l && v.laneCount < autopilot::kMaxLanes) v.lanes[v.laneCount++] = l->transform().position().x;
    v.carCount = 0;
    auto add = [&](zv::Object& o, bool enemy) {
        const float dz = o.transform().position().z - p.z;
        if (dz < -viewBehind || dz > viewAhead || v.carCount == autopilot::kMaxCars) return;
        v.cars[v.carCount++] = seen(o, enemy);
    };
    if (TrafficPooling* pool = TrafficPooling::Instance()) {
        // The pool holds every car on the road, the enemy too once it is spawned.
        for (auto& r : pool->_trafficCars) {
            TrafficCar* car = r.get();
            if (!car) continue;
            zv::Object& o = car->object();
            const bool enemy = o.compareTag(Tag::enemy_hehe);
            if (!enemy && !o.compareTag(Tag::enemy)) continue;
            if (o.activeInHierarchy()) {
                add(o, enemy);
            } else if (!enemy && std::fabs(o.transform().position().z - p.z) < kGhostReach &&
                       v.carCount < autopilot::kMaxCars) {
                // A car that pulled out of sight right beside the vehicle may be back the next
                // moment: where it was is still taken to be taken.
                v.cars[v.carCount++] = seen(o, false);
            }
        }
    } else {
        for (auto [tag, enemy] : {std::pair{Tag::enemy, false}, std::pair{Tag::enemy_hehe, true}}) {
            zv::findAllWithTag(tag, scratch());
            for (zv::Object* o : scratch())
                add(*o, enemy);
        }
    }
    // The enemy's bombs lie loose on the road; a car's own hazard part is a child of the car, seen above.
    zv::findAllWithTag(Tag::mine, scratch());
    for (zv::Object* o : scratch()) {
        if (o->transform().parent() || v.carCount == autopilot::kMaxCars) continue;
        const zv::Vec3 b = o->transform().position();
        if (b.z - p.z < -viewBehind || b.z - p.z > viewAhead) continue;
        autopilot::SeenCar c;
        c.x = b.x;
        c.z = b.z;
        c.mine = true;
        c.halfWidth = c.halfLength = 0.4f + kBombMargin;
        if (auto* box = o->getComponent<zv::BoxCollider>())
            c.halfWidth = c.halfLength = 0.5f * std::max(box->size.x, box->size.z) + kBombMargin;
        v.cars[v.carCount++] = c;
    }
    My_Shooting* rocket = rocket_.get();
    v.rocketReady = rocket && rocket->b && rocket->b->clickable();
    v.distanceLeft = 1e9f;
    if (LevelManager* lm = level_.get(); lm && lm->hogya && zv::Prefs::GetInt(Key::selectedMode) == 0)
        v.distanceLeft = static_cast<float>(lm->distanceToTravel - lm->distanceTraveld);
    // The countdown of a timed mission, read off the HUD once it shows (its mission switches it on).
    if (!countdown_ && zv::Time::time() >= nextCountdownLook_) {
        nextCountdownLook_ = zv::Time::time() + 1;
        countdown_ = zv::findObjectOfType<CountdownGauge>();
    }
    v.timeLeft = 1e9f;
    if (CountdownGauge* g = countdown_.get(); g && g->isActiveAndEnabled() && !g->stopped())
        v.timeLeft = (static_cast<float>(g->TotalTime) - g->time) * 60;
    return true;
}

void Autopilot::watchRun() {
    if (outcome == None) {
        outcome = Driving;
        cashAtStart = zv::Prefs::GetInt(Key::Cash);
        runTime = 0;
        wrecks = 0;
    }
    if (outcome == Driving) {
        runTime = static_cast<float>(zv::Time::timeSinceLevelLoad());
        const bool wrecked = checks_ && checks_->jaja;
        if (wrecked && !wasWrecked_) {
            ++wrecks;
        }
        wasWrecked_ = wrecked;
        LevelManager* lm = level_.get();
        PlayerChecks* pcs = checks_.get();
        if (lm && lm->levelCompleted && lm->levelCompleted->activeInHierarchy()) outcome = Completed;
        if (pcs && pcs->LevelFailed && pcs->LevelFailed->activeInHierarchy()) outcome = Failed;
        if (outcome != Driving) {
            char b[200];
            std::snprintf(b, sizeof b, "autopilot: %s after %.2f s, %.0f m, %d near misses, %d wrecks",
                          outcomeName(outcome), runTime, PlayerChecks::Distance_traveled,
                          PlayerChecks::NearMissStatic, wrecks);
            zv::log(b);
        }
        return;
    }
    // The result panel credits the run's cash when it first shows: let it, then end a headless run.
    if (++shownFrames_ == 3 && quitAtResult_) zv::quitApplication();
}

// The offer is a panel with two buttons; it takes Watch as a player would, by pressing it, once it has
// had a moment to read it. With no video to show the game itself answers with its notice.
void Autopilot::answerReviveOffer() {
    PlayerChecks* pcs = checks_.get();
    zv::Object* panel = pcs ? pcs->WatchVideoToRevive.get() : nullptr;
    if (!panel || !panel->activeInHierarchy()) {
        offerSeen_ = -1;
        return;
    }
    const double now = zv::Time::time();
    if (offerSeen_ < 0) offerSeen_ = now;
    if (now - offerSeen_ < kOfferThought) return;
    zv::Transform* watch = panel->transform().find("Watch");
    zv::Button* b = watch ? watch->object().getComponent<zv::Button>() : nullptr;
    if (!b || !b->clickable()) return;
    b->press();
    ++revives;
    offerSeen_ = now + 1e9;  // one press per offer
    zv::log("autopilot: takes the revive offer");
}

void Autopilot::sample(zv::InputState& s, double) {
    if (!see(view_)) {
        release(s);
        return;
    }
    watchRun();
    if (outcome == Driving) answerReviveOffer();
    if (outcome != Driving) {
        release(s);
        return;
    }
    last_ = brain_.decide(view_);
    bool want[std::size(kDriven)] = {last_.accelerate, last_.brake, last_.horn, last_.fire, last_.rocket};
    // A pedal whose press the controls missed (they were hidden when it went down) is let go for a
    // frame and pressed again, as a player would.
    if (playerControler* pc = pc_.get()) {
        if (want[0] && s.wasHeld[0] && !pc->accaratorDn) want[0] = false;
        if (want[1] && s.wasHeld[1] && !pc->breakDn) want[1] = false;
    }
    for (size_t i = 0; i < std::size(kDriven); ++i)
        s.held[static_cast<int>(kDriven[i])] = want[i];
    s.acceleration.x = last_.tilt;
}

ZV_COMPONENT(Autopilot) {
    ZV_FIELDS(viewAhead, viewBehind);
}
ZV_STATICS(Autopilot, outcome, runTime, wrecks, cashAtStart, revives)
[[maybe_unused]] static const bool zvAutopilotRequestReset =
    zv::Statics::addReset("Input.driverRequest", [] { zv::Input::requestDriver({}); });

ZV_REPORT(80, "autopilot", "%s", Autopilot::outcomeName(Autopilot::outcome));
ZV_REPORT(81, "run time", "%.2f", Autopilot::runTime);
ZV_REPORT(82, "over-speeding", "%d", PlayerChecks::OverSpeedingTimeStatic);
ZV_REPORT(83, "kills", "%d", FireChecker::enemies_killed);
ZV_REPORT(84, "wrecks", "%d", Autopilot::wrecks);
ZV_REPORT(86, "revives", "%d", Autopilot::revives);
ZV_REPORT(85, "cash earned", "%d",
          Autopilot::outcome == Autopilot::None ? 0 : zv::Prefs::GetInt(Key::Cash) - Autopilot::cashAtStart);
