// The police pursuit start in the real stage: the roadblock stands until the clip's end, the cut dips
// to black and takes it away, and the patrol car and Don's car pull off; a paused game stays paused.
#include <gtest/gtest.h>

#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "gameplay/TyreRotate1.h"
#include "gameplay/UI_Controller.h"
#include "platform/audio/audio.h"
#include "platform/loop/time.h"
#include "platform/store/prefs.h"
#include "traffic/Move_forward.h"

using namespace zv;

class PoliceIntro : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Prefs::SetInt(Key::selectedMode, 2);  // free ride: no briefing over the road
        loadGameScene("Stage_1");
    }
    static Object* at(const char* path) { return findByPath(std::string("PoliceIntro/") + path); }
    static float z(const char* path) { return at(path)->transform().position().z; }
    // Frames until Fader/Black shows, at most `limit`; the frame count, or -1.
    int untilBlack(int limit) {
        for (int f = 1; f <= limit; ++f) {
            frames(1);
            if (findByPath("Fader/Black")->activeInHierarchy()) return f;
        }
        return -1;
    }
};

TEST_F(PoliceIntro, TheCutTakesTheRoadblockAwayAndBothCarsPullOff) {
    const float don0 = z("Don"), escort0 = z("Escort");
    frames(110);  // under two seconds: the standoff
    EXPECT_TRUE(at("Roadblock")->activeSelf());
    EXPECT_FLOAT_EQ(z("Don"), don0);
    EXPECT_FLOAT_EQ(z("Escort"), escort0);
    EXPECT_FALSE(at("Don/Booster")->activeSelf());
    const int black = untilBlack(60);
    ASSERT_GT(black, 0) << "the cut dips to black";
    EXPECT_NEAR((110 + black) / 60.0, 2.2, 0.05) << "0.2 s after the clip's end at 2 s";
    EXPECT_FALSE(at("Roadblock")->activeSelf()) << "taken away under the black";
    frames(60 * 4);
    EXPECT_FALSE(findByPath("Fader/Black")->activeInHierarchy()) << "the fade came back";
    EXPECT_GT(z("Don"), don0 + 5);
    EXPECT_GT(z("Escort"), escort0 + 5);
    EXPECT_TRUE(at("Don/Booster")->activeSelf());
    EXPECT_TRUE(at("Don/Boost")->getComponent<AudioSource>()->enabled());
    for (const char* wheel : {"Don/SpinRL", "Don/SpinRR", "Escort/SpinRR"})
        EXPECT_TRUE(at(wheel)->getComponent<TyreRotate1>()->enabled()) << wheel;
    EXPECT_FALSE(at("Don/SpinFL")->getComponent<TyreRotate1>()->enabled()) << "only the three it names";
}

TEST_F(PoliceIntro, APauseBeforeTheCutIsNotLiftedByIt) {
    frames(30);
    findByPath("GameManager")->sendMessage("btn_pause");
    frames(60 * 5);
    EXPECT_TRUE(UI_Controller::GamePaused);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(at("Roadblock")->activeSelf()) << "the standoff waits with the game";
    findByPath("GameManager")->sendMessage("btN_resume");
    frames(60 * 3);
    EXPECT_FALSE(at("Roadblock")->activeSelf());
    EXPECT_GT(at("Escort")->getComponent<Move_forward>()->speed, 0);
}
