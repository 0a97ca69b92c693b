// The garage as a player meets it: the view switch goes round its three cameras and back, the
// mechanic opens the side door when he gets there, the next-truck arrow sets the forklift lifting,
// the tip can be closed, and the menus' skies follow the chosen environment and the classic menu's
// evening.
#include <gtest/gtest.h>

#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "platform/anim/clip_player.h"
#include "platform/render/visuals.h"
#include "platform/store/prefs.h"
#include "platform/ui/widgets.h"
#include "presentation/CameraChange.h"

using namespace zv;

class GarageDressing : public test::EngineFixture {
  protected:
    // The path must name an object that carries a Button, as both lookups are used directly.
    void press(const char* path) { findByPath(path)->getComponent<Button>()->click(); }
};

TEST_F(GarageDressing, TheViewSwitchGoesRoundItsThreeCamerasAndBack) {
    loadGameScene("MainMenu");
    frames(2);
    // The cameras in the order in which the presses reach them. The starting camera comes last, so
    // the third press closes the round.
    struct {
        const char* shown;
    } rounds[] = {{"GarageViews/TurntableCam"}, {"GarageViews/DragCam"}, {"Main Camera"}};
    // Checked first, because a different starting camera would shift every step of the round.
    ASSERT_EQ(&Camera::main()->object(), findByPath("Main Camera"));
    for (auto& r : rounds) {
        press("Canvas/GarageArrows/View");
        frames(2);  // the switch lands 0.01 s later
        Camera* main = Camera::main();
        ASSERT_NE(main, nullptr) << r.shown;
        EXPECT_EQ(&main->object(), findByPath(r.shown));
        // The main camera can be the right one while another is still switched on, so the active
        // ones are counted too.
        int shown = 0;
        for (const char* cam : {"Main Camera", "GarageViews/TurntableCam", "GarageViews/DragCam"})
            shown += findByPath(cam)->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1) << "one camera at a time, now " << r.shown;
    }
}

TEST_F(GarageDressing, TheMechanicOpensTheSideDoorWhenHeGetsThere) {
    loadGameScene("MainMenu");
    Object* leaf = findByPath("GarageCrew/SideDoor/Leaf");
    // The looks at 8 and 13 seconds bracket his arrival: the leaf is still there at the first and
    // gone at the second. Opening means the leaf is deactivated, not destroyed, so the pointer
    // taken above stays good.
    frames(8 * 60);
    EXPECT_TRUE(leaf->activeSelf()) << "still on his way";
    EXPECT_EQ(findByPath("GarageCrew/Mechanic")->getComponent<Animator>()->stateName(), "Wave");
    EXPECT_TRUE(findByPath("GarageCrew/Mechanic")->getComponent<ClipPlayer>()->isPlaying());
    frames(5 * 60);
    EXPECT_FALSE(leaf->activeSelf()) << "the doorway is open";
}

TEST_F(GarageDressing, TheNextTruckSetsTheForkliftLiftingAndTheTipCloses) {
    loadGameScene("MainMenu");
    frames(2);
    auto* lift = findByPath("GarageCrew/Forklift")->getComponent<ClipPlayer>();
    // Checked before the press, so that the lifting seen later can be put down to the arrow.
    EXPECT_FALSE(lift->isPlaying());
    press("Canvas/GarageArrows/Next");
    // Half a second in, the clip must still be running and the forks already raised above 0.3.
    frames(30);
    EXPECT_TRUE(lift->isPlaying());
    EXPECT_EQ(lift->playingClip(), "Lift");
    EXPECT_GT(findByPath("GarageCrew/Forklift/Forks")->transform().localPosition().y, 0.3f);
    // No frame is run after this press, so the tip has to close within the click itself.
    press("Canvas/GarageArrows/Tip/Close");
    EXPECT_FALSE(findByPath("Canvas/GarageArrows/Tip")->activeSelf());
}

struct SkyCase {
    int env;
    float blue;
};
class MenuBackdrop : public GarageDressing, public ::testing::WithParamInterface<SkyCase> {};

TEST_P(MenuBackdrop, FollowsTheChosenEnvironment) {
    // Saved before the menu is loaded, so that the backdrop finds it when the scene starts.
    Prefs::SetInt(Key::SelectedEnv, GetParam().env);
    loadGameScene("MainMenu");
    frames(2);
    EXPECT_FLOAT_EQ(Environment::active()->sky.b, GetParam().blue) << GetParam().env;
}
// Environments 1 and 2 share one sky. The others, 4 included, take the first.
INSTANTIATE_TEST_SUITE_P(Envs, MenuBackdrop,
                         ::testing::Values(SkyCase{0, 0.18f}, SkyCase{1, 0.16f}, SkyCase{2, 0.16f},
                                           SkyCase{3, 0.18f}, SkyCase{4, 0.18f}));

TEST_F(GarageDressing, TheClassicMenusSkyDarkensInTwoStepsThreeSecondsApart) {
    loadGameScene("ClassicMenu");
    // These two frames put the later looks at about 3.03 and 6.03 seconds, just after each of the
    // two steps.
    frames(2);
    const float start = Environment::active()->sky.b;
    frames(3 * 60);
    const float dusk = Environment::active()->sky.b;
    frames(3 * 60);
    const float night = Environment::active()->sky.b;
    EXPECT_FLOAT_EQ(dusk, 0.2f);
    EXPECT_FLOAT_EQ(night, 0.12f);
    EXPECT_NE(start, dusk);
}
