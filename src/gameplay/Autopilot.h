#pragma once
// The autopilot: a driver in the player's place. It holds the player's own controls (tilt, pedals,
// horn, fire, rocket) and reads only what a player sees: the lanes, the cars around and how they move,
// the enemy and the bombs it drops, the rocket button's state, the distance left and, on a timed
// mission, the countdown. It keeps to free lanes, runs alongside cars it passes for near misses, shoots
// at the enemy in line, brakes when boxed in and paces itself to beat the clock. After a wreck on the
// last life it takes the revive offer's Watch button, as a player may. It is asked for at launch
// (--autopilot careful|reckless) and is switched off otherwise.
#include <array>

#include "platform/input/input.h"
#include "platform/object/object.h"

class playerControler;
class PlayerChecks;
class LevelManager;
class My_Shooting;
class CountdownGauge;

namespace autopilot {

constexpr int kMaxLanes = 8;
constexpr int kMaxCars = 64;

// A car in view, in world metres and metres per second (z along the road, x to the right).
struct SeenCar {
    float x = 0, z = 0;
    float halfWidth = 0.9f, halfLength = 2.2f;
    float vx = 0, vz = 0;
    bool enemy = false;  // an enemy vehicle: a target; touching it wrecks nothing
    bool tumbling = false;  // knocked out of the traffic: no telling where it ends up
    bool mine = false;  // a bomb lying on the road: it never moves, and touching it above 25 is a wreck
};

// What the driver sees this frame.
struct View {
    float x = 0, z = 0;
    float speed = 0;  // the speedometer
    float steer = 0;  // how far the vehicle is already turned (its filtered tilt)
    float sideSpeedPerTilt = 50;  // the tilt sensitivity: sideways metres per second per unit of steer
    float steerResponse = 0.2f;  // share of the way from the steer to the tilt the vehicle turns a frame
    float halfWidth = 0.75f, halfLength = 2.6f;  // the player's vehicle
    float limitLeft = -3.2f, limitRight = 3.2f;  // the road's edges for the vehicle's centre
    std::array<float, kMaxLanes> lanes{};
    int laneCount = 0;
    std::array<SeenCar, kMaxCars> cars{};
    int carCount = 0;
    bool rocketReady = false;
    float distanceLeft = 1e9f;  // metres to the career goal (the HUD's bar); no goal: a long way
    float timeLeft = 1e9f;  // seconds on a timed mission's countdown; none shown: all the time there is
};

// A driving style.
struct Style {
    float cruise = 45;  // speed held on a free road
    float nearMissValue = 0.6f;  // seconds of free road a near miss is worth when choosing a line
    float hugFreeTime = 6;  // free road needed on a line before it runs alongside a car
    float huntValue = 0.4f;  // seconds of free road worth lining up behind the enemy
    float brakeTime = 4;  // it slows when the best line is free for less than this
    bool horn = false;  // sounds the horn at a car in its lane it cannot get round
    bool slowForStopped = true;  // gets down to a harmless pace before any stopped car ahead, in any lane
    // Metres of road ahead of the enemy it keeps out of: the cars the enemy rams tumble there.
    float enemyZone = 40;
};
Style careful();
Style reckless();

// The controls as the driver holds them this frame.
struct Decision {
    bool accelerate = false, brake = false, horn = false, fire = false, rocket = false;
    float tilt = 0;  // device x acceleration
    float line = 0;  // the x it is steering for
    float freeTime = 0;  // seconds until the chosen line meets a car (capped at the horizon)
    float speed = 0;  // the speed it is making for
};

// Metres of visible gap beside a car passed for a near miss: the near-miss sensor reaches 0.25 m past
// the vehicle's side and a car's wrecking part sits 0.05 m inside its body.
constexpr float kHugGap = 0.12f;
// Below this side gap a car is in the way.
constexpr float kClearGap = 0.04f;
constexpr float kHorizon = 10;  // seconds of road it plans over
constexpr float kSideSpeed = 16;  // metres per second it moves sideways at most
// Metres before the goal from which it takes no chances for extras: a wreck there costs the level's pay.
constexpr float kHomeStraight = 300;
// Seconds of the countdown it keeps in hand for the slow-downs still to come.
constexpr float kTimeReserve = 10;

// The speed a countdown asks for: the distance left over the time left less the reserve; 0 when no
// countdown shows.
float paceFor(const View& v);

// Seconds until a car in the way of a line at x meets the vehicle: 0 when alongside now, a large
// number when it never does.
float timeToMeet(const View& v, const SeenCar& c);
// Metres of free space between the vehicle, were its centre at x, and a car beside it (negative: they
// overlap side to side).
float sideGap(const View& v, const SeenCar& c, float x);

// The decision part, kept apart from the scene so it can be tried on a drawn road.
class Brain {
  public:
    explicit Brain(Style s = careful()) : style_(s) {}
    Decision decide(const View& v);
    const Style& style() const { return style_; }

  private:
    float freeTime(const View& v, float x, const SeenCar** blocker = nullptr) const;
    bool clearShot(const View& v) const;
    float speedFor(const View& v, float free, const SeenCar* blocker) const;
    bool reachable(const View& v, float x) const;
    int nearMisses(const View& v, float x) const;
    float tiltFor(const View& v, float line) const;

    Style style_;
    float cruise_ = 0;  // this frame's speed on a free road: the style's, or the clock's when that is more
    float line_ = 0;
    bool haveLine_ = false;
    bool blocked_ = false;
};

}  // namespace autopilot

class Autopilot : public zv::Component, public zv::InputSource {
  public:
    float viewAhead = 400;  // metres of road ahead it reads
    float viewBehind = 40;  // metres behind (its mirrors)

    // The run it drove, for the headless summary.
    enum Outcome { None = 0, Driving = 1, Completed = 2, Failed = 3 };
    static inline int outcome = None;
    static const char* outcomeName(int o);
    static inline float runTime = 0;  // seconds of game time from the start to the result
    static inline int wrecks = 0;
    static inline int cashAtStart = 0;
    static inline int revives = 0;  // revive offers it took

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void sample(zv::InputState& s, double time) override;

    const autopilot::Brain& brain() const { return brain_; }
    const autopilot::Decision& last() const { return last_; }
    const autopilot::View& view() const { return view_; }

  private:
    bool see(autopilot::View& v);
    void release(zv::InputState& s);
    void watchRun();
    void answerReviveOffer();

    autopilot::Brain brain_;
    autopilot::View view_;
    autopilot::Decision last_;
    zv::Ref<playerControler> pc_;
    zv::Ref<PlayerChecks> checks_;
    zv::Ref<LevelManager> level_;
    zv::Ref<My_Shooting> rocket_;
    zv::Ref<CountdownGauge> countdown_;
    double nextCountdownLook_ = 0;
    double offerSeen_ = -1;  // game time the revive offer showed; -1: not up
    bool wasWrecked_ = false;
    int shownFrames_ = 0;  // frames the result panel has been up
    bool quitAtResult_ = false;
};
