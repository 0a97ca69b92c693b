// The analogue speed dial of the stage's driving controls: its needle follows the player's speed, and
// it goes with the controls when the run ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/game_run.h"
#include "gameplay/playerControler.h"
#include "platform/ui/gui.h"

using namespace zv;

class StageDial : public test::GameRun {
  protected:
    void SetUp() override {
        GameRun::SetUp();
        start({{"selectedMode", "0"}, {"selectedLevel", "1"}});
        findByPath("Traffic")->setActive(false);  // nothing on the road ends the run early
        hold(Control::Accelerate, true);
    }
    // The needle's turn as this frame drew it, degrees in [0, 360); NAN when no needle was drawn.
    static float needleDegrees() {
        for (const GuiCommand& c : Gui::commands())
            if (c.kind == GuiCommand::Texture && Gui::text(c) == "needle") {
                float deg = std::atan2(c.matrix.d, c.matrix.a) * 180 / 3.14159265f;
                return std::fmod(deg + 360, 360.0f);
            }
        return NAN;
    }
    static float expectedDegrees(float speed) {
        float t = std::fmin(std::fmax(speed / 200, 0.0f), 1.0f);
        return std::fmod(120 + 300 * t, 360.0f);
    }
};

TEST_F(StageDial, ItsNeedleTurnsWithThePlayersSpeed) {
    float last = -1;
    for (int second : {4, 8, 12, 16}) {  // past the launch timer, which drops the speed at 3 s
        frames(60 * 4);
        const float speed = playerControler::pc_speed;
        const float deg = needleDegrees();
        ASSERT_FALSE(std::isnan(deg)) << "no needle drawn at " << second << " s";
        EXPECT_NEAR(deg, expectedDegrees(speed), 0.5f) << "at " << second << " s, speed " << speed;
        EXPECT_GT(speed, last) << "the accelerator is held";
        last = speed;
    }
}

TEST_F(StageDial, ItIsNotDrawnOverTheCompletedPanel) {
    Object* done = findByPath("Canvas/LevelCompleted");
    for (int f = 0; f < 60 * 60 && !done->activeInHierarchy(); ++f)
        frames(1);
    ASSERT_TRUE(done->activeInHierarchy()) << "the 2000 m were not driven in a minute";
    frames(2);
    EXPECT_TRUE(std::isnan(needleDegrees()));
}
