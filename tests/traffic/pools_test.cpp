// The traffic pool and the road pool: made at the start, re-placed and laid ahead of the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/SaveKeys.h"
#include "core/Tags.h"
#include "platform/services/log.h"
#include "traffic/RoadPooling.h"
#include "traffic_fixture.h"

using namespace zv;

// Checks the traffic cars and the road pieces that are kept in pools and moved ahead of the camera
// as it drives on. The tests share one order: build a small scene, step frames until the pool has
// placed its things, move the camera or a car, step again and look at positions. For traffic that
// means running just over a second first, as the cars stand inactive until then. The road is laid
// from the first frame, so the stored environment must be set before it. The road checks compare
// asphalt spans, so they see gaps and overlaps between neighbouring pieces.
class TrafficPool : public test::TrafficFixture {
  protected:
    // Handles of destroyed cars test false and are left out, so the size counts live cars only.
    // The result holds raw pointers, so collect it again after a car is destroyed.
    std::vector<TrafficCar*> cars() {
        std::vector<TrafficCar*> v;
        for (auto& r : pool->_trafficCars)
            if (r) v.push_back(r.get());
        return v;
    }
    static bool inALane(float x) {
        return std::any_of(std::begin(kLanes), std::end(kLanes),
                           [x](float l) { return std::fabs(l - x) < 1e-4f; });
    }
    // Here r is the camera's z. A car passes from 49 m up to, but not including, 501 m ahead of
    // it, and its currentLine must name the lane it stands in.
    void expectPlacedAhead(TrafficCar* c, float r) {
        Vec3 p = c->transform().position();
        EXPECT_TRUE(c->object().activeSelf());
        EXPECT_TRUE(inALane(p.x)) << p.x;
        EXPECT_FLOAT_EQ(p.x, kLanes[c->currentLine]);
        EXPECT_GE(p.z - r, 50 - 1.0f);  // it may have driven a step since
        EXPECT_LT(p.z - r, 500 + 1.0f);
    }
};

TEST_F(TrafficPool, MakesItsCarsInactiveAndPlacesThemAllASecondAfterTheStart) {
    buildRoad(12);
    frames(1);
    ASSERT_EQ(cars().size(), 12u);
    for (TrafficCar* c : cars())
        EXPECT_FALSE(c->object().activeSelf()) << "made inactive, where the template stands";
    // With the first frame this makes 60, exactly one second, and the flag is still down. Two
    // frames later it is up, and one more lets the cars be placed.
    frames(59);
    EXPECT_FALSE(pool->animateNow);
    frames(2);
    EXPECT_TRUE(pool->animateNow);
    frames(1);
    for (TrafficCar* c : cars())
        expectPlacedAhead(c, camera->transform().position().z);
}

TEST_F(TrafficPool, PlacesInEveryLaneAndOverTheWholeRangeAhead) {
    buildRoad(25);
    frames(70);
    // Each round looks at 25 cars, so 40 rounds give 1000 placements, about 333 a lane if the
    // choice is even. The floor of 250 leaves room for chance.
    std::vector<int> perLane(3, 0);
    float nearest = 1e9f, farthest = 0;
    // Jump the camera far past the traffic again and again: each time every car comes back ahead.
    for (int round = 0; round < 40; ++round) {
        float r = camera->transform().position().z;
        for (TrafficCar* c : cars()) {
            perLane[c->currentLine]++;
            float d = c->transform().position().z - r;
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
        // A car is at most about 500 m ahead, so a jump of 600 leaves even the farthest some 100 m
        // behind. That is past the 15 m limit, so the next frame places every car anew.
        camera->transform().setPosition({0, 2, r + 600});
        frames(1);
    }
    for (int n : perLane)
        EXPECT_GT(n, 250);
    // A thousand placements over 450 m lie about half a metre apart on average, so one should fall
    // within 5 m of the near end and one within 20 m of the far end.
    EXPECT_GE(nearest, 50 - 1.0f);
    EXPECT_LT(nearest, 55);
    EXPECT_LT(farthest, 500 + 1.0f);
    EXPECT_GT(farthest, 480);
}

TEST_F(TrafficPool, ACarThatGotOutOfThePlayersWayWaitsUntilTheCameraIsPastIt) {
    buildRoad(1);
    frames(70);
    TrafficCar* c = cars()[0];
    float z = c->transform().position().z;
    // Switched off by hand, the car no longer drives, so its z can be compared exactly below.
    c->object().setActive(false);
    camera->transform().setPosition({0, 2, z + 14});
    frames(3);
    EXPECT_FALSE(c->object().activeSelf()) << "less than 15 m past: it stays where it is";
    EXPECT_FLOAT_EQ(c->transform().position().z, z);
    camera->transform().setPosition({0, 2, z + 15.5f});
    frames(1);
    expectPlacedAhead(c, z + 15.5f);
}

TEST_F(TrafficPool, ACarRunningMoreThan500AheadIsBroughtBack) {
    buildRoad(1);
    frames(70);
    TrafficCar* c = cars()[0];
    // One metre over the limit is enough. A car left there would also fail the check, which wants
    // less than 501 m.
    c->transform().setPosition({0, 0.286f, camera->transform().position().z + 501});
    frames(1);
    expectPlacedAhead(c, camera->transform().position().z);
}

TEST_F(TrafficPool, ACarSeeingThePlayerVanishesAndReappearsAheadInALane) {
    buildRoad(1);
    frames(70);
    TrafficCar* c = cars()[0];
    float lane = c->transform().position().x;
    float z = c->transform().position().z;
    // The obstacle carries the player's tag and stands in the car's own lane, 60 m ahead of it.
    block(Tag::Player.data(), {lane, 1, z + 60});
    frames(3);
    ASSERT_FALSE(c->object().activeSelf());
    // The car may have driven a little before it vanished, so 20 m rather than a bare 15 makes
    // sure that the camera is far enough past it.
    camera->transform().setPosition({0, 2, z + 20});
    frames(1);
    expectPlacedAhead(c, z + 20);
}

TEST_F(TrafficPool, WithoutLanesItSaysSoOnceAndMakesNoCars) {
    // An empty lane list is the case under test. Two seconds go well past the moment of placing,
    // so a message repeated each frame would show in the count.
    buildRoad(5, 0, "[]");
    frames(120);
    EXPECT_TRUE(pool->_trafficCars.empty());
    EXPECT_EQ(Log::count("TrafficPooling: no lanes, so no traffic"), 1u);
}

TEST_F(TrafficPool, ACarAdoptedAfterTheStartIsReplacedLikeTheOthers) {
    buildRoad(2);
    frames(70);
    // It starts far behind the camera, so the next frame has a reason to place it.
    TrafficCar* late = car(2, -1000);
    pool->adopt(*late);
    pool->adopt(*late);
    EXPECT_EQ(cars().size(), 3u) << "adopted once";
    frames(1);
    expectPlacedAhead(late, camera->transform().position().z);
}

TEST_F(TrafficPool, DestroyedCarsDropOutOfThePoolQuietly) {
    buildRoad(3);
    frames(70);
    destroy(&cars()[0]->object());
    frames(1);
    // Leaves both remaining cars far behind, so the pool has to go through its list again after
    // one car was destroyed.
    camera->transform().setPosition({0, 2, 5000});
    frames(2);
    EXPECT_EQ(cars().size(), 2u);
}

// ---- the road pool ----

class RoadPool : public test::EngineFixture {
  protected:
    // A camera and a road pool with set 1 of a 100 m and a 40 m piece, set 3 of one 70 m piece. Pieces
    // have their asphalt on layer 8; the long one also a 300 m verge on another layer, which must not count.
    void buildRoad(int amount, const char* extra = "") {
        // The mask 256 is 1 << 8, the bit of layer 8. Long's asphalt is centred on z 20 and runs
        // from -30 to 70. Short's asphalt sits 10 m ahead of its own origin, so laying pieces by
        // their origins instead of their asphalt would leave gaps or overlaps. The text in extra
        // is spliced in after a finished field, so it must begin with a comma.
        build(std::string(R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
            {"name": "Templates", "active": false, "children": [
                {"name": "Long", "position": [0, 0, 20], "children": [
                    {"name": "Asphalt", "layer": 8, "scale": [9, 0.1, 100], "components": [{"type": "MeshRenderer"}]},
                    {"name": "Verge", "scale": [50, 1, 300], "components": [{"type": "MeshRenderer", "mesh": "plane"}]}]},
                {"name": "Short", "position": [0, -0.01, 20], "children": [
                    {"name": "Asphalt", "layer": 8, "position": [0, 0, 10], "scale": [9, 0.1, 40],
                     "components": [{"type": "MeshRenderer"}]}]},
                {"name": "Other", "children": [
                    {"name": "Asphalt", "layer": 8, "scale": [9, 0.1, 70], "components": [{"type": "MeshRenderer"}]}]},
                {"name": "Bare"}]},
            {"name": "Pool", "components": [{"type": "RoadPooling", "asphaltLayer": 256, "roadAmountInPool": )") +
              std::to_string(amount) + R"(,
                "MineroadObjects1": [{"roadObject": "@Templates/Long"}, {"roadObject": "@Templates/Short"}],
                "MineroadObjects3": [{"roadObject": "@Templates/Other"}]  )" +
              extra + R"(}]}]})");
        pool = findObjectOfType<RoadPooling>();
        camera = find("Main Camera");
    }
    // Each piece's span along z, from its asphalt; sorted.
    std::vector<std::pair<float, float>> spans() {
        std::vector<std::pair<float, float>> v;
        for (auto& r : pool->roads) {
            std::vector<MeshRenderer*> rs;
            r->getComponentsInChildren(rs, true);
            for (MeshRenderer* m : rs)
                if (m->object().layer() == 8) v.emplace_back(m->bounds().min().z, m->bounds().max().z);
        }
        // The order in the pool need not be the order along the road. Sorted by near edge,
        // neighbours in the list are neighbours on the road, which the contiguity check relies on.
        std::sort(v.begin(), v.end());
        return v;
    }
    // With fewer than two pieces the loop checks nothing, so a test that needs pieces must check
    // their number itself.
    void expectContiguous() {
        auto s = spans();
        for (size_t i = 1; i < s.size(); ++i)
            EXPECT_NEAR(s[i].first, s[i - 1].second, 1e-2f) << "piece " << i << ": no gap, no overlap";
    }
    RoadPooling* pool = nullptr;
    Object* camera = nullptr;
};

TEST_F(RoadPool, MeasuresEachTemplateByItsAsphaltAndLaysThemEndToEnd) {
    buildRoad(3);
    frames(1);
    ASSERT_EQ(pool->roadLength.size(), 2u);
    EXPECT_NEAR(pool->roadLength[0], 100, 1e-3f) << "the 300 m verge is not on the asphalt layer";
    EXPECT_NEAR(pool->roadLength[1], 40, 1e-3f);
    // The amount counts rounds of the whole set: 3 rounds of 2 pieces make 6.
    ASSERT_EQ(pool->roads.size(), 6u);
    Object* all = find(Name::AllRoads);
    ASSERT_NE(all, nullptr);
    for (auto& r : pool->roads) {
        EXPECT_EQ(r->transform().parent(), &all->transform());
        EXPECT_FLOAT_EQ(r->transform().position().x, 0);
    }
    EXPECT_FLOAT_EQ(pool->roads[1]->transform().position().y, -0.01f) << "each piece keeps its own height";
    auto s = spans();
    // Long stands at z 20 and half of its 100 m reaches back, so the row starts at -30. Three
    // rounds of 100 + 40 m end it at 390.
    EXPECT_NEAR(s.front().first, -30, 1e-3f) << "the first piece stays where its template is";
    EXPECT_NEAR(s.back().second, -30 + 3 * 140, 1e-2f);
    expectContiguous();
}

TEST_F(RoadPool, PiecesBehindTheCameraMoveToTheFrontWithoutGapsOrOverlaps) {
    buildRoad(4);
    frames(1);
    float total = 4 * 140;
    // Steps of 7.5 m are shorter than the shortest piece, 40 m, so pieces fall behind a few at a
    // time, as on a real drive. The last camera position is 4995.
    for (float z = 0; z < 5000; z += 7.5f) {
        camera->transform().setPosition({0, 2, z});
        frames(1);
    }
    expectContiguous();
    auto s = spans();
    EXPECT_NEAR(s.back().second - s.front().first, total, 1e-1f) << "the row keeps its length";
    EXPECT_LT(s.front().first, 5000 - 40);
    EXPECT_GT(s.back().second, 5000 + 300) << "laid ahead of the camera";
}

// The first piece's length tells which set was laid: 100 m for set 1, 70 m for set 3.
struct RoadSetCase {
    int env;
    float firstLength;
};
class RoadSets : public RoadPool, public ::testing::WithParamInterface<RoadSetCase> {};

TEST_P(RoadSets, TheStoredEnvironmentPicksItsSetAndAnyOtherValuePicksTheFirst) {
    store->setInt(Key::SelectedEnv.name, GetParam().env);
    buildRoad(2);
    frames(1);
    ASSERT_FALSE(pool->roadLength.empty());
    EXPECT_NEAR(pool->roadLength[0], GetParam().firstLength, 1e-3f) << "environment " << GetParam().env;
}

// The stored value counts from 0 and the sets from 1, so 2 picks set 3. Neither 10 nor -1 has a
// set, so both get the first.
INSTANTIATE_TEST_SUITE_P(Environments, RoadSets,
                         ::testing::Values(RoadSetCase{0, 100}, RoadSetCase{2, 70}, RoadSetCase{10, 100},
                                           RoadSetCase{-1, 100}));

TEST_F(RoadPool, ATemplateWithoutARendererIsSkippedWithOneLine) {
    buildRoad(
        3,
        R"(, "MineroadObjects2": [{"roadObject": "@Templates/Bare"}, {"roadObject": "@Templates/Other"}])");
    // Setting this after the build still works because the set is chosen on the first frame. Value
    // 1 picks MineroadObjects2.
    store->setInt(Key::SelectedEnv.name, 1);
    frames(1);
    EXPECT_EQ(pool->roads.size(), 3u) << "three of the measured template only";
    EXPECT_EQ(Log::count("RoadPooling: road template 0 is missing or has no renderer"), 1u);
    frames(30);
    expectContiguous();
}

TEST_F(RoadPool, ASetWithNothingToLayLaysNothing) {
    store->setInt(Key::SelectedEnv.name, 5);
    buildRoad(3, R"(, "MineroadObjects6": [{"roadObject": "@Templates/Bare"}])");
    // The chosen set has an entry, but none that can be measured. The pool does not turn to set 1
    // then, and it makes no parent object either.
    frames(30);
    EXPECT_TRUE(pool->roads.empty());
    EXPECT_EQ(find(Name::AllRoads), nullptr);
    EXPECT_EQ(Log::count("RoadPooling: no road template to lay"), 1u);
}
