// The autopilot: its decisions on drawn roads, its hold on the player's own controls, and whole runs.
#include "gameplay/Autopilot.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "core/SaveKeys.h"
#include "core/Tags.h"
#include "gameplay/playerControler.h"
#include "platform/input/input.h"
#include "platform/object/object.h"
#include "platform/object/statics.h"
#include "platform/services/log.h"
#include "platform/store/prefs.h"

namespace zv::test {
namespace {

using autopilot::Brain;
using autopilot::Decision;
using autopilot::SeenCar;
using autopilot::View;

constexpr float kLeft = -3, kMiddle = 0, kRight = 3;

SeenCar car(float x, float dz, float vz, float halfLength = 2.2f) {
    SeenCar c;
    c.x = x;
    c.z = dz;
    c.vz = vz;
    c.halfLength = halfLength;
    return c;
}
// One of the enemy's bombs lying on the road, with its 0.8 m trigger and the margin the autopilot adds.
SeenCar bombAt(float x, float dz) {
    SeenCar c = car(x, dz, 0, 0.65f);
    c.halfWidth = 0.65f;
    c.mine = true;
    return c;
}
SeenCar enemyAt(float x, float dz, float vz) {
    SeenCar c = car(x, dz, vz, 2.35f);
    c.halfWidth = 0.95f;
    c.enemy = true;
    return c;
}
// The three lanes of the stage, the vehicle at (x, 0) at `speed`, and the cars given.
View road(float x, float speed, std::initializer_list<SeenCar> cars) {
    View v;
    v.x = x;
    v.speed = speed;
    v.lanes = {kLeft, kMiddle, kRight};
    v.laneCount = 3;
    for (const SeenCar& c : cars)
        v.cars[v.carCount++] = c;
    return v;
}
// Where the chosen line runs into a car: none that overlaps it side to side meets it before the horizon.
bool lineIsClear(const View& v, float line) {
    for (int i = 0; i < v.carCount; ++i) {
        const SeenCar& c = v.cars[i];
        if (c.enemy) continue;
        if (autopilot::sideGap(v, c, line) < autopilot::kClearGap &&
            autopilot::timeToMeet(v, c) < autopilot::kHorizon)
            return false;
    }
    return true;
}

// Steps the vehicle as its controller does: the tilt filtered by a fifth a frame, sideways at 50 m/s per
// unit of it; the cars move at their own speeds.
void drive(Brain& b, View& v, int frames, float* worstGap = nullptr) {
    for (int f = 0; f < frames; ++f) {
        Decision d = b.decide(v);
        v.steer += v.steerResponse * (d.tilt - v.steer);
        v.x = std::clamp(v.x + v.steer * v.sideSpeedPerTilt / 60, v.limitLeft, v.limitRight);
        for (int i = 0; i < v.carCount; ++i)
            v.cars[i].z += (v.cars[i].vz - v.speed) / 60;
        if (worstGap)
            for (int i = 0; i < v.carCount; ++i)
                if (autopilot::timeToMeet(v, v.cars[i]) == 0)
                    *worstGap = std::min(*worstGap, autopilot::sideGap(v, v.cars[i], v.x));
    }
}

// A stalled car ahead in the vehicle's lane: it takes the lane that is free, never one with a car in it.
TEST(AutopilotLanes, LeavesABlockedLaneForTheFreeOne) {
    struct Row {
        const char* what;
        View v;
        float lo, hi;  // where the line must end up
    };
    const Row rows[] = {
        {"left lane taken, right free", road(kMiddle, 70, {car(kMiddle, 150, 0), car(kLeft, 120, 0)}), 1.0f,
         3.2f},
        {"right lane taken, left free", road(kMiddle, 70, {car(kMiddle, 150, 0), car(kRight, 120, 0)}), -3.2f,
         -1.0f},
        {"from the left lane, only the right one free",
         road(kLeft, 70, {car(kLeft, 200, 0), car(kMiddle, 150, 0)}), 1.0f, 3.2f},
        {"nothing ahead: it stays in its lane", road(kRight, 70, {}), 2.5f, 3.2f},
    };
    for (const Row& r : rows) {
        Brain b;
        View v = r.v;
        drive(b, v, 60);
        Decision d = b.decide(v);
        EXPECT_GE(d.line, r.lo) << r.what;
        EXPECT_LE(d.line, r.hi) << r.what;
        EXPECT_TRUE(lineIsClear(v, d.line)) << r.what << ": line " << d.line;
        EXPECT_NEAR(v.x, d.line, 0.05f) << r.what << ": the vehicle reaches its line";
        EXPECT_TRUE(d.accelerate || v.speed >= b.style().cruise)
            << r.what << ": a free line needs no braking";
    }
}

// A car beside the vehicle in the lane it has to cross keeps it where it is until the car has gone by.
TEST(AutopilotLanes, NeverSteersAcrossACarAlongside) {
    Brain b;
    // Its own (left) lane is blocked 6 s ahead and the rest of the road is free, but a van runs beside it
    // in the middle lane.
    View v = road(kLeft, 70, {car(kLeft, 300, 20), car(kMiddle, 0, 66, 2.5f)});
    float worst = 10;
    drive(b, v, 240, &worst);
    EXPECT_GT(worst, 0.0f) << "the vehicle's side met the van's";
    EXPECT_GT(v.x, -1.5f) << "once the van has dropped back it leaves the blocked lane";
    EXPECT_TRUE(lineIsClear(v, b.decide(v).line));
}

// Closing on a car in the next lane with the road free, it runs alongside close enough for the near-miss
// sensor (0.25 m of gap) and not so close that the two touch; on the home straight it takes no such
// chance and keeps to its lane.
TEST(AutopilotLanes, BrushesPastACarForANearMissButNotOnTheHomeStraight) {
    struct Row {
        autopilot::Style style;
        float distanceLeft;
        bool brushes;
    };
    const Row rows[] = {
        {autopilot::careful(), 1e9f, true},  {autopilot::reckless(), 1e9f, true},
        {autopilot::careful(), 5000, true},  {autopilot::careful(), 250, false},
        {autopilot::reckless(), 250, false},
    };
    for (const Row& r : rows) {
        Brain b(r.style);
        View v = road(kMiddle, 90, {car(kRight, 60, 82)});
        v.distanceLeft = r.distanceLeft;
        float worst = 10;
        drive(b, v, 60 * 8, &worst);
        EXPECT_GE(worst, autopilot::kClearGap)
            << "cruise " << r.style.cruise << ", " << r.distanceLeft << " m left";
        if (r.brushes)
            EXPECT_LE(worst, 0.25f) << "cruise " << r.style.cruise << ", " << r.distanceLeft
                                    << " m left: it never came within the sensor's reach";
        else
            EXPECT_GT(worst, 1.0f) << "cruise " << r.style.cruise << ", " << r.distanceLeft << " m left";
    }
}

// Every line blocked: by traffic that keeps pace, a fast style slows to where the traffic draws away and
// a careful one drops back; by stopped cars, both slow to a pace at which touching them wrecks nothing;
// on a free road they accelerate to their cruise, and above it they coast.
TEST(AutopilotSpeed, BrakesForABlockedRoadAndAcceleratesOnAFreeOne) {
    const autopilot::Style careful = autopilot::careful(), reckless = autopilot::reckless();
    struct Row {
        const char* what;
        autopilot::Style style;
        View v;
        bool accelerate, brake;
        float lo, hi;  // the speed it makes for
    };
    const View stopped = road(kMiddle, 70, {car(kLeft, 120, 0), car(kMiddle, 120, 0), car(kRight, 120, 0)});
    const View pacing =
        road(kMiddle, 110, {car(kLeft, 25, 100), car(kMiddle, 25, 100), car(kRight, 25, 100)});
    const Row rows[] = {
        {"stopped cars across the road", careful, stopped, false, true, 0, 25},
        {"stopped cars across the road, reckless", reckless, stopped, false, true, 0, 25},
        {"traffic across the road, closing slowly", careful, pacing, false, true, 0, 25},
        {"traffic across the road, closing slowly, reckless", reckless, pacing, false, true, 50, 70},
        {"slow and boxed in close behind traffic", reckless,
         road(kMiddle, 32, {car(kLeft, 15, 26), car(kMiddle, 15, 26), car(kRight, 15, 26)}), false, true, 0,
         25},
        {"a free road", careful, road(kMiddle, 30, {}), true, false, careful.cruise, careful.cruise},
        {"a free road, reckless", reckless, road(kMiddle, 60, {}), true, false, reckless.cruise,
         reckless.cruise},
        {"a free road, above cruise", careful, road(kMiddle, 95, {}), false, false, careful.cruise,
         careful.cruise},
    };
    for (const Row& r : rows) {
        Brain b(r.style);
        Decision d = b.decide(r.v);
        EXPECT_EQ(d.accelerate, r.accelerate) << r.what;
        EXPECT_EQ(d.brake, r.brake) << r.what;
        EXPECT_GE(d.speed, r.lo) << r.what;
        EXPECT_LE(d.speed, r.hi) << r.what;
    }
}

// A tumbling car anywhere ahead within the braking distance slows it to a harmless pace even when its
// own line is free: where such a car ends up nobody can tell.
TEST(AutopilotSpeed, SlowsForATumblingCarInAnotherLane) {
    SeenCar tumbling = car(kLeft, 150, 30);
    tumbling.tumbling = true;
    tumbling.halfWidth = tumbling.halfLength;
    Brain b;
    Decision d = b.decide(road(kRight, 60, {tumbling}));
    EXPECT_TRUE(d.brake);
    EXPECT_LE(d.speed, 25.0f);
}

// The machine guns fire at the enemy only when it is ahead, in range and in line; the rocket only when it
// is ready and nothing else is in line (a rocket that misses flies on and knocks a car over).
TEST(AutopilotWeapons, FiresAtTheEnemyInLine) {
    struct Row {
        const char* what;
        View v;
        bool rocketReady, fire, rocket;
    };
    const Row rows[] = {
        {"ahead in line", road(kMiddle, 70, {enemyAt(kMiddle, 100, 72)}), true, true, true},
        {"in line, rocket reloading", road(kMiddle, 70, {enemyAt(kMiddle, 100, 72)}), false, true, false},
        {"in line, a lorry past it", road(kMiddle, 70, {enemyAt(kMiddle, 100, 72), car(kMiddle, 260, 60, 4)}),
         true, true, false},
        {"in the next lane", road(kMiddle, 70, {enemyAt(kRight, 100, 72)}), true, false, false},
        {"behind", road(kMiddle, 70, {enemyAt(kMiddle, -30, 72)}), true, false, false},
        {"out of range", road(kMiddle, 70, {enemyAt(kMiddle, 320, 72)}), true, false, false},
        {"no enemy", road(kMiddle, 70, {}), true, false, false},
    };
    for (const Row& r : rows) {
        autopilot::Style s = autopilot::careful();
        s.huntValue = 0;  // where it stands is the row's, not a choice to hunt
        Brain b(s);
        View v = r.v;
        v.rocketReady = r.rocketReady;
        Decision d = b.decide(v);
        EXPECT_EQ(d.fire, r.fire) << r.what;
        EXPECT_EQ(d.rocket, r.rocket) << r.what;
    }
}

// A bomb in its lane is left like a stopped car: it takes a free lane and keeps its pace, as the bomb lies
// where it fell and cannot tumble into the new lane. It is nothing to brush past for a near miss.
TEST(AutopilotBombs, SteersRoundABombWithoutSlowing) {
    struct Row {
        const char* what;
        View v;
        float lo, hi;  // where the line must end up
    };
    const Row rows[] = {
        {"a bomb in its lane", road(kMiddle, 45, {bombAt(kMiddle, 90)}), -3.2f, 3.2f},
        {"bombs in its lane and the left one", road(kMiddle, 45, {bombAt(kMiddle, 90), bombAt(kLeft, 70)}),
         1.0f, 3.2f},
        {"a bomb ahead in the left lane", road(kLeft, 45, {bombAt(kLeft, 60)}), -1.2f, 3.2f},
    };
    for (const Row& r : rows) {
        Brain b;
        View v = r.v;
        float worst = 10;
        drive(b, v, 90, &worst);
        Decision d = b.decide(v);
        EXPECT_GE(d.line, r.lo) << r.what;
        EXPECT_LE(d.line, r.hi) << r.what;
        EXPECT_TRUE(lineIsClear(v, d.line)) << r.what << ": line " << d.line;
        EXPECT_FALSE(d.brake) << r.what << ": a free lane needs no braking";
        EXPECT_GE(d.speed, b.style().cruise) << r.what;
        EXPECT_GT(worst, 0.0f) << r.what << ": it drove over the bomb";
    }
    // Nothing else on the road: the bomb's flanks are no line to run along.
    Brain b;
    View v = road(kMiddle, 45, {bombAt(kRight, 100)});
    drive(b, v, 120);
    EXPECT_LT(b.decide(v).line, 1.0f) << "it ran up beside the bomb";
}

// With a countdown showing, the pace is the distance left over the time left less a reserve; the style's
// own cruise holds while that is enough, the clock's pace when it is not, up to the vehicle's top speed.
TEST(AutopilotPace, PacesItselfByTheCountdown) {
    struct Row {
        const char* what;
        float distanceLeft, timeLeft;
        float pace;  // paceFor
        float speed;  // the speed it makes for on a free road
    };
    const float cruise = autopilot::careful().cruise;
    const Row rows[] = {
        {"no countdown", 3000, 1e9f, 0, cruise},   {"no goal", 1e9f, 60, 0, cruise},
        {"plenty of time", 1000, 110, 10, cruise}, {"behind the clock", 4000, 50, 100, 100},
        {"far behind it", 20000, 60, 400, 200},    {"time almost up", 500, 5, 500, 200},
        {"past the goal", 0, 30, 0, cruise},
    };
    for (const Row& r : rows) {
        View v = road(kMiddle, 40, {});
        v.distanceLeft = r.distanceLeft;
        v.timeLeft = r.timeLeft;
        EXPECT_NEAR(autopilot::paceFor(v), r.pace, 0.01f) << r.what;
        Brain b;
        Decision d = b.decide(v);
        EXPECT_NEAR(d.speed, r.speed, 0.01f) << r.what;
        EXPECT_EQ(d.accelerate, r.speed > 40.5f) << r.what;
    }
}

// Against the clock, traffic across the road that keeps pace is left to draw away rather than followed at
// a crawl; without a countdown the careful style drops back behind it.
TEST(AutopilotPace, DrawsAwayFromTrafficWhenTheClockRuns) {
    struct Row {
        float timeLeft;
        float lo, hi;
    };
    const Row rows[] = {{1e9f, 0, 25}, {100, 50, 70}};
    for (const Row& r : rows) {
        View v = road(kMiddle, 45, {car(kLeft, 20, 41), car(kMiddle, 20, 41), car(kRight, 20, 41)});
        v.distanceLeft = 3000;
        v.timeLeft = r.timeLeft;
        Brain b;
        Decision d = b.decide(v);
        EXPECT_GE(d.speed, r.lo) << r.timeLeft << " s left";
        EXPECT_LE(d.speed, r.hi) << r.timeLeft << " s left";
    }
}

// ---- The component in the game ----

class AutopilotRun : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::clear();
        Statics::resetAll();
        Input::state() = InputState{};
        dir = std::filesystem::temp_directory_path() /
              ("zv-autopilot-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    void TearDown() override {
        app.reset();
        Input::requestDriver({});
        std::filesystem::remove_all(dir);
    }
    void start(const std::string& style, int level = 1) {
        AppOptions o;
        o.headless = true;
        o.scene = "Stage_1";
        o.dataDir = dir.string();
        o.autopilot = style;
        std::string err;
        for (const std::string& s :
             {std::string("selectedMode=0"), "selectedLevel=" + std::to_string(level)}) {
            PrefValue v;
            ASSERT_TRUE(parsePref(s.substr(0, s.find('=')), s.substr(s.find('=') + 1), v, err)) << err;
            o.prefs.push_back(v);
        }
        app = std::make_unique<GameApp>();
        ASSERT_TRUE(app->boot(o, err)) << err;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            app->frame(1.0 / 60.0);
    }
    playerControler* controller() {
        Object* p = find("player");
        return p ? p->getComponent<playerControler>() : nullptr;
    }
    Autopilot* pilot() {
        Object* p = find("player");
        return p ? p->getComponent<Autopilot>() : nullptr;
    }

    std::filesystem::path dir;
    std::unique_ptr<GameApp> app;
};

TEST_F(AutopilotRun, StaysSwitchedOffUnlessAskedFor) {
    start("");
    frames(30);
    ASSERT_NE(pilot(), nullptr) << "the player's vehicle carries the autopilot";
    EXPECT_FALSE(pilot()->enabled());
    EXPECT_EQ(Input::driver(), nullptr);
    EXPECT_NE(app->summary().find("autopilot none"), std::string::npos) << app->summary();
}

// It presses the accelerator as a player does, through the on-screen pedal: with the pedal hidden its
// press does nothing; once the pedal shows, it presses again and the vehicle speeds up.
TEST_F(AutopilotRun, DrivesThroughThePlayersPedals) {
    start("careful");
    Object* traffic = findByPath("Traffic");
    ASSERT_NE(traffic, nullptr);
    traffic->setActive(false);  // a free road: it wants to speed up all along
    Object* pedal = findByPath("Canvas/Controls/Accelerator");
    ASSERT_NE(pedal, nullptr);
    pedal->setActive(false);
    int pressed = 0, taken = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        ASSERT_NE(controller(), nullptr);
        pressed += Input::getKey(Control::Accelerate);
        taken += controller()->accaratorDn;
    }
    EXPECT_TRUE(pilot()->enabled());
    EXPECT_EQ(Input::driver(), pilot());
    EXPECT_GE(pressed, 20) << "it keeps pressing the accelerator";
    EXPECT_EQ(taken, 0) << "a hidden pedal takes no press";
    float before = controller()->speed;
    pedal->setActive(true);
    frames(30);
    EXPECT_TRUE(controller()->accaratorDn);
    EXPECT_GT(controller()->speed, before + 1);
}

// The revive offer after a last-life wreck is two buttons on screen: it presses Watch, as a player may, after
// a moment to read the offer, once per offer; the video it starts is the revive's.
TEST_F(AutopilotRun, TakesTheReviveOfferByItsButton) {
    start("careful");
    frames(30);
    Object* panel = findByPath("Canvas/WatchVideoToRevive");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Autopilot::revives, 0);
    panel->setActive(true);
    frames(30);
    EXPECT_EQ(Autopilot::revives, 0) << "it pressed before the offer had shown a second";
    frames(60);
    EXPECT_EQ(Autopilot::revives, 1);
    EXPECT_EQ(Prefs::GetInt(Key::rewardType), 3) << "the video shown is not the revive's";
    EXPECT_TRUE(Log::contains("autopilot: takes the revive offer"));
    frames(120);
    EXPECT_EQ(Autopilot::revives, 1) << "one press per offer";
}

// The enemy's bomb, once dropped, lies loose on the road and is in what the autopilot sees, where it lies;
// the hazard parts of the traffic cars are not seen twice.
TEST_F(AutopilotRun, SeesTheBombTheEnemyDrops) {
    start("careful");
    std::vector<Object*> mines;
    Object* bomb = nullptr;
    for (int i = 0; i < 60 * 12 && !bomb; ++i) {
        frames(1);
        findAllWithTag(Tag::mine, mines);
        for (Object* o : mines)
            if (!o->transform().parent()) bomb = o;
    }
    ASSERT_NE(bomb, nullptr) << "no bomb was dropped";
    frames(1);
    const View& v = pilot()->view();
    int seen = 0;
    for (int i = 0; i < v.carCount; ++i) {
        const SeenCar& c = v.cars[i];
        if (!c.mine) continue;
        ++seen;
        EXPECT_NEAR(c.x, bomb->transform().position().x, 0.01f);
        EXPECT_NEAR(c.z, bomb->transform().position().z, 0.01f);
        EXPECT_EQ(c.vz, 0.0f);
    }
    EXPECT_EQ(seen, 1) << "the bomb, and nothing else, is seen as one";
}

// On a timed mission it reads the time left off the countdown that shows; on a level without one it has all
// the time there is.
TEST_F(AutopilotRun, ReadsTheCountdownOfATimedMission) {
    struct Row {
        int level;
        float limit;  // seconds; 0: no countdown
    };
    for (Row r : {Row{2, 240}, Row{6, 600}, Row{1, 0}, Row{3, 0}}) {
        start("careful", r.level);
        frames(60 * 5);
        const float left = pilot()->view().timeLeft;
        if (r.limit > 0)
            EXPECT_NEAR(left, r.limit - 5, 0.1f) << "level " << r.level;
        else
            EXPECT_GE(left, 1e8f) << "level " << r.level;
        app.reset();
        Statics::resetAll();
    }
}

// Switched off (as a scene change does to it), it lets go of every control it held.
TEST_F(AutopilotRun, LetsGoOfTheControlsWhenSwitchedOff) {
    start("careful");
    frames(30);
    ASSERT_TRUE(Input::getKey(Control::Accelerate));
    pilot()->setEnabled(false);
    EXPECT_EQ(Input::driver(), nullptr);
    for (Control c : {Control::Accelerate, Control::Brake, Control::Horn, Control::Fire, Control::Rocket})
        EXPECT_FALSE(Input::state().held[static_cast<int>(c)]) << controlName(c);
    EXPECT_EQ(Input::acceleration().x, 0.0f);
}

// The whole game, as scripts/balance runs it: career level 1 finished, paid and the process ended.
TEST(AutopilotHeadless, FinishesCareerLevelOne) {
    auto d = std::filesystem::temp_directory_path() / ("zv-autopilot-l1-" + std::to_string(getpid()));
    std::filesystem::remove_all(d);
    std::string cmd = std::string(ZV_BINARY) +
                      " --headless --scene Stage_1 --seconds 400 --seed 1 --data-dir " + d.string() +
                      " --pref selectedMode=0 --pref selectedLevel=1 --autopilot careful 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    int st = pclose(p);
    std::filesystem::remove_all(d);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0)
        << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    auto summary = out.substr(out.rfind("headless:"));
    EXPECT_NE(summary.find("autopilot completed"), std::string::npos) << summary;
    EXPECT_NE(summary.find("wrecks 0"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("s of game time, scene 'Stage_1', time scale 1, paused no"), std::string::npos)
        << "it ended on the completed panel: " << summary;
    // The run is paid: at least 2000 m / 6 and the level's 300.
    auto at = summary.find("cash earned ");
    ASSERT_NE(at, std::string::npos) << summary;
    EXPECT_GE(std::stoi(summary.substr(at + 12)), 633) << summary;
    // It ends as soon as the result shows, long before the 400 s it was given.
    auto frames = std::stoll(summary.substr(summary.find("headless: ") + 10));
    EXPECT_LT(frames, 60 * 200) << summary;
}

TEST(AutopilotOption, StyleIsOptionalAndChecked) {
    struct Row {
        std::vector<const char*> args;
        const char* style;  // nullptr: refused
    };
    const Row rows[] = {
        {{}, ""},
        {{"--autopilot"}, "careful"},
        {{"--autopilot", "--headless"}, "careful"},
        {{"--autopilot", "reckless"}, "reckless"},
        {{"--autopilot", "careful", "--seconds", "5"}, "careful"},
        {{"--autopilot", "fast"}, nullptr},
    };
    for (const Row& r : rows) {
        std::vector<char*> argv{const_cast<char*>("zorvanta")};
        for (const char* a : r.args)
            argv.push_back(const_cast<char*>(a));
        AppOptions o;
        std::string err;
        bool ok = parseArgs(static_cast<int>(argv.size()), argv.data(), o, err);
        if (!r.style) {
            EXPECT_FALSE(ok);
            EXPECT_NE(err.find("--autopilot: expected careful or reckless"), std::string::npos) << err;
            continue;
        }
        ASSERT_TRUE(ok) << err;
        EXPECT_EQ(o.autopilot, r.style);
    }
}

}  // namespace
}  // namespace zv::test
