// A highway run's dressing as the player meets it: the flyers keep their places ahead of the truck,
// the start gantry sounds its horn as the truck passes and is gone ten seconds in, the clouds keep
// pace, and the helicopter's beam turns down only once the run is over.
#include <gtest/gtest.h>

#include <cmath>

#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "gameplay/playerControler.h"
#include "platform/render/visuals.h"
#include "platform/store/prefs.h"
#include "presentation/PlaySound.h"

using namespace zv;

class StageDressing : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Prefs::SetInt(Key::selectedMode, 1);  // no briefing, no goal
        loadGameScene("Stage_1");
        hold(Control::Accelerate, true);
        truck = &findByPath("player")->transform();
    }
    Vec3 ahead(const char* path) { return findByPath(path)->transform().position() - truck->position(); }
    Transform* truck = nullptr;
};

TEST_F(StageDressing, TheFlyersKeepAheadOfTheTruckAndAboveTheRoad) {
    struct {
        const char* path;
        float ahead, above;
    } flyers[] = {{"StageDressing/Helicopter", 48, 6.5f}, {"StageDressing/Drone", 20, 4.5f}};
    for (int second = 1; second <= 6; ++second) {
        frames(60);
        tilt(second % 2 ? 0.6f : -0.6f);  // weaving across the lanes
        for (auto& f : flyers) {
            Vec3 d = ahead(f.path);
            EXPECT_NEAR(d.z, f.ahead, 3) << f.path << " at " << second << " s";
            EXPECT_NEAR(d.y, f.above, 1.5f) << f.path << " at " << second << " s";
            EXPECT_LT(std::abs(d.x), 4) << f.path << " at " << second << " s";
        }
    }
}

TEST_F(StageDressing, TheGantrySoundsOnceAsTheTruckPassesAndIsGoneTenSecondsIn) {
    auto* horn = findByPath("StageDressing/StartGantry")->getComponent<PlaySound>();
    EXPECT_FALSE(horn->alreadyplayed);
    frames(4 * 60);
    EXPECT_TRUE(horn->alreadyplayed) << "the truck passed under it";
    EXPECT_EQ(findByPath("StageDressing/StartGantry/Lights")->getComponent<Animator>()->stateName(), "Go")
        << "the three-second countdown is over";
    frames(5 * 60);
    EXPECT_NE(findByPath("StageDressing/StartGantry"), nullptr);
    frames(70);
    EXPECT_EQ(findByPath("StageDressing/StartGantry"), nullptr);
}

TEST_F(StageDressing, TheCloudsKeepPaceWithTheTruck) {
    const float truck0 = truck->position().z;
    const float clouds0 = findByPath("StageDressing/Clouds")->transform().position().z;
    frames(6 * 60);
    const float driven = truck->position().z - truck0;
    ASSERT_GT(driven, 100);
    const float moved = findByPath("StageDressing/Clouds")->transform().position().z - clouds0;
    EXPECT_NEAR(moved / driven, 0.99f, 0.02f);
}

TEST_F(StageDressing, TheSearchBeamTurnsDownOnlyOnceTheRunIsOver) {
    Transform& beam = findByPath("StageDressing/Helicopter/Beam")->transform();
    frames(2 * 60);
    EXPECT_NEAR(beam.localEulerAngles().z, 0, 1e-3) << "driving: the beam stays level";
    findByPath("player")->getComponent<playerControler>()->gameover = true;
    frames(15);
    EXPECT_NEAR(beam.localEulerAngles().z, 45, 1e-2) << "3 degrees a frame";
    frames(60);
    EXPECT_NEAR(beam.localEulerAngles().z, 90, 1e-2) << "and stops pointing down";
}
