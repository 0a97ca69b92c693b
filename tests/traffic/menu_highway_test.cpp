// The stage menu's endless highway: segments laid end to end ahead of the ride, taken away behind it,
// and the chosen truck driving on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "core/Tags.h"
#include "gameplay/playerControler.h"
#include "gameplay/playerControler2.h"
#include "traffic/Move_forward.h"

using namespace zv;

class MenuHighway : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        loadGameScene("StageMenu");
        ride = findByPath("Highway/Ride");
        ASSERT_NE(ride, nullptr);
    }
    // The centres of the laid segments (the roots tagged "road" that carry the remover's collider).
    std::vector<float> laid() const {
        std::vector<float> z;
        for (Object* o : engine->objects())
            if (!o->destroyed() && o->activeInHierarchy() && o->compareTag(Tag::road) &&
                o->getComponent<BoxCollider>())
                z.push_back(o->transform().position().z);
        std::sort(z.begin(), z.end());
        return z;
    }
    Object* ride = nullptr;
};

TEST_F(MenuHighway, SegmentsAreLaidEndToEndAheadAndTakenAwayBehind) {
    float made = 0;  // the furthest segment seen so far
    for (int second = 1; second <= 120; ++second) {
        frames(60);
        const float at = ride->transform().position().z;
        std::vector<float> z = laid();
        ASSERT_FALSE(z.empty());
        for (size_t i = 1; i < z.size(); ++i) {
            EXPECT_LE(z[i] - z[i - 1], 90.0f) << "a gap in the road at " << second << " s";
            EXPECT_GE(z[i] - z[i - 1], 89.5f) << "segments laid over each other at " << second << " s";
        }
        EXPECT_GT(z.back() + 45, at + 300) << "the road reaches past the spawner at " << second << " s";
        EXPECT_GT(z.front() + 45, at - 40 - 1) << "a segment left behind the remover at " << second << " s";
        made = std::max(made, z.back());
    }
    EXPECT_GT(ride->transform().position().z, 1000) << "the ride drives on at up to 10 m/s";
    EXPECT_GT(made, 1300) << "new segments were laid";
    EXPECT_LE(laid().size(), 6u) << "the ones behind were taken away";
}

// The chosen truck drives ahead of the ride with the older controller, swayed by the tilt, and what it
// publishes stays its own.
TEST_F(MenuHighway, TheChosenTruckDrivesAheadSwayedByTheTiltAndItsSpeedStaysItsOwn) {
    Object* hauler = findByPath("Highway/Hauler");
    ASSERT_NE(hauler, nullptr);
    auto* pc = hauler->getComponent<playerControler2>();
    frames(60 * 8);  // past the launch and the coast back to the ride's speed
    EXPECT_NEAR(pc->speed, pc->Minspeed, 0.01f);
    EXPECT_FLOAT_EQ(playerControler2::pc_speed, pc->speed);
    EXPECT_EQ(playerControler::pc_speed, 0) << "the game's traffic reads the other controller's speed";
    const float ahead = hauler->transform().position().z - ride->transform().position().z;
    EXPECT_GT(ahead, -6) << "just ahead of the camera, 14 m behind the ride";
    EXPECT_LT(ahead, 0);
    frames(60 * 10);
    EXPECT_NEAR(hauler->transform().position().z - ride->transform().position().z, ahead, 0.5f)
        << "both at 10 m/s";
    struct Lean {
        float tilt, x;
    };
    for (Lean l : {Lean{1, 3}, Lean{-1, -3}}) {
        tilt(l.tilt);
        frames(60 * 3);
        EXPECT_FLOAT_EQ(hauler->transform().position().x, l.x) << "held at its lane limit";
    }
    tilt(0);
    const std::string truck = "Highway/Hauler/Truck" + std::to_string(pc->current_car);
    EXPECT_TRUE(findByPath(truck)->activeSelf());
}

TEST_F(MenuHighway, TheTruckOnTheRoadIsTheOneTheMenuChose) {
    scenes.reset();
    store->setInt(Key::SelectedPlayerCarIndex.name, 2);
    loadGameScene("StageMenu");
    frames(1);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(findByPath("Highway/Hauler/Truck" + std::to_string(v))->activeSelf(), v == 2) << v;
}
