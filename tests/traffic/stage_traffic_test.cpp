// The highway stage as a player meets it: its traffic, chase car, enemy and road, the horn, crashes, near
// misses and coins along a long drive, and a run that follows the seed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "autopilot.h"
#include "common/game_run.h"
#include "core/SaveKeys.h"
#include "core/Tags.h"
#include "gameplay/My_Constants.h"
#include "gameplay/PlayerChecks.h"
#include "gameplay/playerControler.h"
#include "platform/services/log.h"
#include "traffic/EnemyAI.h"
#include "traffic/RoadPooling.h"
#include "traffic/TrafficCar.h"
#include "traffic/TrafficPooling.h"

using namespace zv;

// Plays the real highway stage and checks what the player meets there. A test first calls begin,
// which starts the game with stored choices and fills in the vehicle pointers, then steps frames
// until the traffic has been placed. Encounters are staged by carAhead, which takes a car from the
// pool and puts it in the player's lane. Two tests go further: an autopilot drives 12 km to see
// that rewards keep coming, and separate launches compare the state reached with equal and
// different seeds.
class StageTraffic : public test::GameRun {
  protected:
    // The pointers to the vehicle are null until this has run, so it comes first in a test that
    // uses them or carAhead.
    void begin(int mode, int env = 0) {
        start({{"selectedMode", std::to_string(mode)},
               {"selectedLevel", "1"},
               {"SelectedEnv", std::to_string(env)}});
        car = find("player");
        pc = car->getComponent<playerControler>();
        checks = car->getComponent<PlayerChecks>();
    }
    int count(const char* tagOrName, bool byTag) {
        int n = 0;
        for (Object* o : app->engine().objects())
            if (!o->destroyed() && o->activeInHierarchy() &&
                (byTag ? o->tag() == tagOrName : o->name() == tagOrName))
                ++n;
        return n;
    }
    // The traffic car of the pool nearest ahead of the vehicle in the lane at x, moved to `ahead` m.
    TrafficCar* carAhead(float x, float ahead) {
        // The first pass moves each ordinary traffic car 2000 m ahead in its own lane. The second
        // takes the first such car in pool order, so not the chase car, and puts it where it is
        // wanted. A negative distance puts it behind the player. The pool brings the others back
        // within its normal range on later frames, so the lane stays clear only close to the
        // player. The result is null when the pool has no ordinary car.
        TrafficPooling* pool = TrafficPooling::Instance();
        for (auto& r : pool->_trafficCars) {
            TrafficCar* c = r.get();
            if (!c || c->Don || !c->object().compareTag(Tag::enemy)) continue;
            // Clear the lane of every other car first.
            c->transform().setPosition(
                {c->transform().position().x, 0.286f, car->transform().position().z + 2000});
        }
        for (auto& r : pool->_trafficCars) {
            TrafficCar* c = r.get();
            if (!c || c->Don || !c->object().compareTag(Tag::enemy)) continue;
            // The car picked may be one that had vanished to get out of the way, so it is switched
            // on again.
            c->object().setActive(true);
            c->transform().setPosition({x, 0.286f, car->transform().position().z + ahead});
            // The lane index is kept apart from the position, so both must be set. An x of -2
            // gives lane 0, 0 gives 1 and 2 gives 2.
            c->currentLine = x < -1 ? 0 : x > 1 ? 2 : 1;
            return c;
        }
        return nullptr;
    }
    Object* car = nullptr;
    playerControler* pc = nullptr;
    PlayerChecks* checks = nullptr;
};

TEST_F(StageTraffic, TheStageKeeps25TrafficCarsAndTheChaseCarAheadAndSpawnsOneEnemy) {
    begin(1);
    frames(2);
    TrafficPooling* pool = TrafficPooling::Instance();
    ASSERT_NE(pool, nullptr);
    // These are the 25 ordinary cars and the chase car.
    EXPECT_EQ(pool->_trafficCars.size(), 26u);
    frames(60);
    EXPECT_EQ(count("enemy", true), 25) << "every traffic car placed and driving";
    EXPECT_EQ(count("enemy_don", true), 2) << "the chase car and its collider";
    EXPECT_EQ(count("enemy_hehe", true), 0);
    // With the 62 frames before, this makes 242, just past the 4 s at which the enemy comes.
    frames(4 * 60 - 60);
    EXPECT_EQ(count("enemy_hehe", true), 1) << "the enemy, 4 s in";
    EXPECT_EQ(pool->_trafficCars.size(), 27u) << "and the pool keeps it";
    float r = Camera::main()->transform().position().z;
    for (auto& h : pool->_trafficCars) {
        float d = h->transform().position().z - r;
        // The pool takes a car back once it is 15 m behind the camera or 500 m ahead. The 20 m
        // extra in front allow for driving between checks.
        EXPECT_GT(d, -15);
        EXPECT_LT(d, 520);
    }
}

struct LookCase {
    int env;
    const char* marker;
    const char* look;  // the pieces' names start with it: two looks share the "NewRoad" marker
};
class StageRoads : public StageTraffic, public ::testing::WithParamInterface<LookCase> {};

TEST_P(StageRoads, EveryStoredEnvironmentLaysARoadOfItsLook) {
    begin(1, GetParam().env);
    frames(2);
    RoadPooling* road = findObjectOfType<RoadPooling>();
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->roads.size(), 20u);
    EXPECT_GT(count(GetParam().marker, true), 15) << "environment " << GetParam().env;
    // Finding the look at position 0 means that the name starts with it. The tag alone could not
    // tell snow from plain, as both use the same marker.
    for (auto& piece : road->roads)
        EXPECT_EQ(piece->name().rfind(GetParam().look, 0), 0u) << piece->name();
    // No piece of another look may be mixed in, so the remaining marker tags must be absent
    // altogether.
    for (const char* other : {"NewRoad", "NewRoadBeach", "NewRoadDesert", "NewRoadNight"})
        if (std::string(other) != GetParam().marker) {
            EXPECT_EQ(count(other, true), 0) << other;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, StageRoads,
    // The menu's order: day, night, snow, dusk; the coast after them.
    ::testing::Values(LookCase{0, "NewRoad", "Plain"}, LookCase{1, "NewRoadNight", "Night"},
                      LookCase{2, "NewRoad", "Snow"}, LookCase{3, "NewRoadDesert", "Desert"},
                      LookCase{4, "NewRoadBeach", "Beach"}, LookCase{7, "NewRoad", "Plain"},
                      LookCase{9, "NewRoad", "Plain"}, LookCase{10, "NewRoad", "Plain"},
                      LookCase{-1, "NewRoad", "Plain"}));

TEST_F(StageTraffic, TheHornMakesTheCarAheadChangeLanes) {
    begin(2);
    // The traffic is placed one second in. A car moved before that would be placed again and lost
    // to the test.
    frames(70);
    float x = car->transform().position().x;
    TrafficCar* ahead = carAhead(x, 40);
    ASSERT_NE(ahead, nullptr);
    int lane = ahead->currentLine;
    // Empties the log so that the line looked for below can only come from this use of the horn.
    Log::clear();
    hold(Control::Horn, true);
    frames(3);
    hold(Control::Horn, false);
    EXPECT_TRUE(Log::contains("called"));
    // The change of lane shows at once in this state, while the lane index is checked only after
    // another 3 s, when the move has had time to finish.
    EXPECT_NE(ahead->changingLines, TrafficCar::ChangingLines::Straight);
    frames(180);
    EXPECT_NE(ahead->currentLine, lane) << "it moved over a lane";
}

TEST_F(StageTraffic, ACarCatchingUpFromBehindSeesThePlayerAndGetsOutOfTheWay) {
    begin(2);
    frames(200);  // past the camera's opening drift: it follows behind the vehicle now
    float x = car->transform().position().x;
    // At 12 m behind the vehicle the car is still ahead of the camera, so the pool leaves it alone
    // and it can come up on the player.
    TrafficCar* behind = carAhead(x, -12);  // between the player and the camera behind it
    ASSERT_NE(behind, nullptr);
    frames(3);
    EXPECT_FALSE(behind->object().activeSelf()) << "the player's sensor carries the tag its ray looks for";
    EXPECT_NE(findWithTag(Tag::Player_rcc), nullptr) << "the vehicle keeps its own tag for the hearts";
}

TEST_F(StageTraffic, DrivingIntoATrafficCarWrecksThePlayer) {
    begin(2);
    frames(70);
    pc->speed = 60;
    float x = car->transform().position().x;
    TrafficCar* ahead = carAhead(x, 15);
    ASSERT_NE(ahead, nullptr);
    Transform* part = ahead->object().transform().find("Hazard");
    ASSERT_NE(part, nullptr);
    // Holding a Ref lets the test tell a part that was switched off from one that was destroyed.
    Ref<Object> hazard = &part->object();
    int health = checks->health;
    // Stops at the first loss of health, so exactly one hit is counted. Without a crash it gives
    // up after a second.
    for (int i = 0; i < 60 && checks->health == health; ++i)
        frames(1);
    EXPECT_EQ(checks->health, health - 1);
    ASSERT_TRUE(hazard) << "the pooled car keeps its part";
    EXPECT_FALSE(hazard->activeSelf()) << "its hazard part is used up";
    // Counted after the crash and before the car is placed again, so a part made anew would show
    // as one object more.
    const size_t objects = app->engine().objects().size();
    // Being 20 m past the car is more than the pool's 15, so the next frame places it ahead again.
    Camera::main()->transform().setPosition({0, 2, ahead->transform().position().z + 20});
    frames(1);
    ASSERT_TRUE(hazard);
    EXPECT_TRUE(hazard->activeSelf()) << "placed again, it is a hazard again";
    EXPECT_EQ(ahead->object().transform().find("Hazard"), &hazard->transform())
        << "the same part, not a copy";
    EXPECT_EQ(app->engine().objects().size(), objects) << "re-arming makes no object";
}

// A long drive: the lanes kept, hugging a neighbouring lane as a player farming near misses does. Near
// misses and coins must come all along, not only near the start.
TEST_F(StageTraffic, NearMissesAndCoinsComeAllAlongATwelveKilometreDrive) {
    begin(2);
    test::Autopilot pilot;
    pilot.hug = 1.2f;
    app->setInputSource(&pilot);
    constexpr float kBucket = 3000;
    std::vector<int> misses(4, 0), coins(4, 0);
    int lastMisses = 0, lastCoins = 0;
    // The limit is 15 minutes of play, enough for 12 km at an average of about 13.4 m/s.
    for (int f = 0; f < 60 * 60 * 15 && PlayerChecks::Distance_traveled < 4 * kBucket; ++f) {
        frames(1);
        // Each bucket covers 3 km, so 7400 m falls in bucket 2. Reaching 12000 m gives 4, one past
        // the end, and the loop stops there.
        size_t b = static_cast<size_t>(PlayerChecks::Distance_traveled / kBucket);
        if (b >= misses.size()) break;
        // The game keeps running totals, so the rise since the last frame is credited to the
        // stretch being driven.
        misses[b] += PlayerChecks::NearMissStatic - lastMisses;
        coins[b] += My_Constants::coins - lastCoins;
        lastMisses = PlayerChecks::NearMissStatic;
        lastCoins = My_Constants::coins;
    }
    // A drive that fell short would leave later buckets empty and look like missing rewards, so
    // this is settled first.
    ASSERT_GE(PlayerChecks::Distance_traveled, 4 * kBucket);
    for (size_t b = 0; b < misses.size(); ++b) {
        EXPECT_GT(misses[b], 2) << "near misses between km " << 3 * b << " and " << 3 * (b + 1);
        EXPECT_GT(coins[b], 0) << "coins between km " << 3 * b << " and " << 3 * (b + 1);
    }
}

TEST_F(StageTraffic, ADifferentSeedDrivesADifferentTrafficAndTheSameSeedTheSame) {
    // Plays one launch for 600 frames, or 10 s, and returns a hash of the game's state. The data
    // folder is removed beforehand so that nothing saved earlier can affect the outcome, and the
    // fixed step keeps timing equal between runs.
    auto run = [](uint64_t seed, const std::string& dir) {
        std::filesystem::remove_all(dir);
        Statics::resetAll();  // a fresh launch each time
        AppOptions o;
        o.headless = true;
        o.scene = "Stage_1";
        o.dataDir = dir;
        o.seed = seed;
        GameApp game;
        std::string err;
        EXPECT_TRUE(game.boot(o, err)) << err;
        for (int f = 0; f < 600; ++f)
            game.frame(1.0 / 60.0);
        uint64_t h = game.stateHash();
        std::filesystem::remove_all(dir);
        return h;
    };
    std::string base = (std::filesystem::temp_directory_path() / "zv-seed").string();
    // The repeated seed shows that a run can be reproduced. The third shows that the seed really
    // reaches the game, since a game ignoring it would pass the first comparison too.
    uint64_t a = run(1, base + "-a"), b = run(1, base + "-b"), c = run(2, base + "-c");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}
