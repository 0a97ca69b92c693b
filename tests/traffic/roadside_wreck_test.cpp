// The wreck on the stage's shoulder: it coasts a few metres at the player's speed, stops, and goes
// once the player is 15 m past it.
#include <gtest/gtest.h>

#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "platform/store/prefs.h"

using namespace zv;

class RoadsideWreck : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Prefs::SetInt(Key::selectedMode, 2);
        loadGameScene("Stage_1");
        findByPath("Traffic")->setActive(false);  // a clear road up to the wreck
        hold(Control::Accelerate, true);
    }
};

TEST_F(RoadsideWreck, CoastsToAStopAndGoesFifteenMetresBehindThePlayer) {
    Object* player = find("player");
    const float z0 = findByPath("Wreck")->transform().position().z;
    frames(60);
    const float stopped = findByPath("Wreck")->transform().position().z;
    EXPECT_GT(stopped, z0 + 3) << "it rolls on at the player's launch speed";
    EXPECT_LT(stopped, z0 + 8) << "2.5 off its speed every frame";
    frames(60);
    EXPECT_FLOAT_EQ(findByPath("Wreck")->transform().position().z, stopped);
    float lastPlayerZ = 0;
    for (int f = 0; f < 60 * 60 && findByPath("Wreck"); ++f) {
        lastPlayerZ = player->transform().position().z;
        EXPECT_LE(lastPlayerZ, stopped + 15 + 0.01f) << "still there with the player more than 15 m past";
        frames(1);
    }
    ASSERT_EQ(findByPath("Wreck"), nullptr) << "never taken away";
    EXPECT_GT(player->transform().position().z, stopped + 15);
}
