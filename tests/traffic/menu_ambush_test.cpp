// The bandit ambush behind the stage menu: its cameras, cars, blast and banner on their times, the
// view it ends on, and a menu that stays usable under its fades.
#include <gtest/gtest.h>

#include <string>

#include "common/fixture.h"
#include "menus/taps.h"
#include "platform/audio/audio.h"
#include "platform/render/visuals.h"
#include "platform/ui/widgets.h"

using namespace zv;

class MenuAmbush : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        loadGameScene("StageMenu");
    }
    // Runs to `seconds` after the load.
    void to(double seconds) {
        // Takes an absolute time and runs only the frames still missing: to(5.9) reaches frame 354
        // and to(6.1) then runs 12 more. Adding 0.5 rounds to the nearest frame, since a product
        // just under 354 would be cut to 353. The frames run before done_ is updated, and times
        // must not go backwards.
        frames(static_cast<int>(seconds * 60 + 0.5) - done_), done_ = static_cast<int>(seconds * 60 + 0.5);
    }
    static Object* at(const std::string& path) { return findByPath(path); }
    static std::string mainCamera() {
        Camera* c = Camera::main();
        return c ? c->object().name() : "(none)";
    }
    static float carZ(const char* pivot) {
        return at(std::string("Ambush/") + pivot + "/Car")->transform().localPosition().z;
    }
    // Frames run since the load. A test that steps frames itself and calls to() later must add
    // them here, or to() overshoots.
    int done_ = 0;
};

TEST_F(MenuAmbush, PlaysItsCutsOnTimeAndEndsOnTheHighView) {
    struct Shot {
        double at;
        const char* camera;
    };
    // Each cut is bracketed by a look 0.1 s before and after it: 6, 10.8 and 14.5 s, the same
    // camera times as in the ambush cut-scene test. The look at 40 s shows that the high view
    // stays.
    for (Shot s : {Shot{5.9, "Main Camera"}, Shot{6.1, "Side"}, Shot{10.7, "Side"}, Shot{10.9, "Front"},
                   Shot{14.4, "Front"}, Shot{14.6, "High"}, Shot{40, "High"}}) {
        to(s.at);
        EXPECT_EQ(mainCamera(), s.camera) << "at " << s.at << " s";
    }
}

TEST_F(MenuAmbush, TheCarsTheBlastAndTheBannerComeOnTheirTimes) {
    to(7.9);
    EXPECT_FLOAT_EQ(carZ("Don1"), -40) << "out of sight before the swoop";
    AudioSource* sound = at("Menu")->getComponent<AudioSource>();  // the menu's clicks and its sound switch
    // Only the difference counts, as the menu plays its clicks through the same source.
    const int before = sound->oneShotsPlayed();
    EXPECT_FALSE(at("Ambush/Patrol/Explosions")->activeSelf());
    EXPECT_FLOAT_EQ(carZ("Patrol"), 0);
    to(8.1);
    EXPECT_EQ(sound->oneShotsPlayed(), before + 2) << "a screech for each black car";
    to(9.4);
    EXPECT_EQ(sound->oneShotsPlayed(), before + 3) << "the blast";
    EXPECT_NEAR(carZ("Don1"), 0, 0.5f) << "alongside 1.3 s after 8 s";
    EXPECT_NEAR(carZ("Don2"), 0, 0.5f);
    EXPECT_TRUE(at("Ambush/Patrol/Explosions")->activeSelf());
    EXPECT_FALSE(at("Ambush/Bandit")->getComponent<Animator>()->enabled()) << "the bandit holds";
    to(11);
    EXPECT_LT(carZ("Patrol"), -20) << "tumbled back";
    EXPECT_TRUE(at("Ambush/Bandit/Car/Gunman")->activeSelf());
    to(14.6);
    EXPECT_FALSE(at("Ambush/Bandit/Car/Gunman")->activeSelf());
    EXPECT_FLOAT_EQ(carZ("Getaway"), 0);
    to(18);
    EXPECT_GT(carZ("Getaway"), 80) << "off ahead at three times its pace";
    EXPECT_FALSE(at("AmbushFade/Wanted")->activeSelf());
    to(19.1);
    EXPECT_TRUE(at("AmbushFade/Wanted")->activeSelf());
}

TEST_F(MenuAmbush, TheMenusSoundSwitchSilencesItsScreechesAndBlast) {
    to(1);  // the menu has applied its stored switches
    // The step passed in adds each frame it runs to done_, so to(9.4) still lands on time.
    ASSERT_TRUE(test::tapWhenReady("Canvas/ManPanel/Buttons/SoundOn", [this] { frames(1), ++done_; }));
    frames(1), ++done_;
    AudioSource* sound = at("Menu")->getComponent<AudioSource>();
    ASSERT_TRUE(sound->mute) << "sound switched off";
    // Taken after the tap, so that a click from the button is not counted with the two screeches
    // and the blast. The count rises even on a muted source, which is why mute is checked as well.
    const int before = sound->oneShotsPlayed();
    to(9.4);
    EXPECT_EQ(sound->oneShotsPlayed(), before + 3) << "they play where the switch reaches them";
    EXPECT_TRUE(sound->mute);
}

TEST_F(MenuAmbush, ItsDipsDimTheRoadButTheMenuStillTakesTaps) {
    to(10.2);
    ASSERT_TRUE(at("AmbushFade/Dim")->activeInHierarchy()) << "the dip after the blast";
    // The fade's canvas must sort below the menu's; the tap on Play then shows that it does not
    // catch the input either.
    EXPECT_LT(at("AmbushFade")->getComponent<Canvas>()->sortOrder,
              at("Canvas")->getComponent<Canvas>()->sortOrder)
        << "drawn under the menu's panels";
    ASSERT_TRUE(test::tapWhenReady("Canvas/ManPanel/Buttons/Play", [this] { frames(1), ++done_; }));
    frames(30);
    EXPECT_TRUE(at("Canvas/StagePanel")->activeInHierarchy());
}
