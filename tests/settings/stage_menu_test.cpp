// The stage menu as a player meets it: its first-run values and switches, the strip reopened at a
// level, the covers, the quit confirmation on Back, and the bar into "GamePlay".
#include <gtest/gtest.h>

#include <string>

#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "menus/taps.h"
#include "platform/audio/audio.h"
#include "platform/services/system.h"
#include "platform/ui/widgets.h"
#include "settings/ManMenueManager.h"

using namespace zv;

class StageMenu : public test::EngineFixture {
  protected:
    // Can be called again within a test to stand for a new start of the menu: the scene is loaded
    // afresh while the store keeps its keys. The manager is looked up each time, because the
    // earlier pointer belongs to the scene that was replaced.
    void open() {
        loadGameScene("StageMenu");
        frames(2);
        mm = findObjectOfType<ManMenueManager>();
        ASSERT_NE(mm, nullptr);
    }
    ::testing::AssertionResult tap(const std::string& path) {
        return test::tapWhenReady(path, [this] { frames(1); });
    }
    static bool shown(const std::string& path) {
        Object* o = findByPath(path);
        return o && o->activeInHierarchy();
    }
    // The release gets a frame of its own, so a second call counts as a new press and not as the
    // same one still held.
    void back() {
        hold(Control::Back, true);
        frames(1);
        hold(Control::Back, false);
        frames(1);
    }
    // Looked up on every call and not kept, since open() replaces the scene and its objects.
    AudioSource* click() { return findByPath("Menu")->getComponent<AudioSource>(); }
    ManMenueManager* mm = nullptr;
};

TEST_F(StageMenu, AFirstStartWritesItsValuesWithSoundAndMusicOn) {
    open();
    EXPECT_EQ(store->getInt(Key::un_lock.name), 1);
    EXPECT_EQ(store->getInt(Key::totalScore.name), 100);
    EXPECT_EQ(store->getInt(Key::bg_music.name), 1);
    EXPECT_EQ(store->getInt(Key::game_sount.name), 1) << "the bullets read this key: sound on";
    EXPECT_EQ(findByPath("Canvas/ManPanel/Score")->getComponent<Text>()->text, "100");
    EXPECT_TRUE(shown("Canvas/ManPanel/Buttons/SoundOn"));
    EXPECT_FALSE(shown("Canvas/ManPanel/Buttons/SoundOff"));
    EXPECT_FALSE(click()->mute);
    EXPECT_TRUE(shown("Menu/Music"));
    EXPECT_TRUE(shown("Canvas/ManPanel/Buttons/MusicOn"));
    EXPECT_TRUE(Log::contains("music cheack"));
    EXPECT_TRUE(screenKeptAwake());
    // With un_lock at 1 only the first level is open, so the covers of levels 2 to 10 must all be
    // up.
    for (int k = 2; k <= 10; ++k)
        EXPECT_TRUE(findByPath("Canvas/StagePanel/Strip/Lock" + std::to_string(k))->activeSelf()) << k;
}

// The menu's music plays at the stored music volume, also when the player turns it on only later.
struct StageMusicCase {
    // When false the key stays missing and volume is not used.
    bool stored;
    float volume;  // "musicvolume" before the menu opens
    bool musicOn;  // "bg_music"
    float heard;
};
class StageMenuMusic : public StageMenu, public ::testing::WithParamInterface<StageMusicCase> {};

TEST_P(StageMenuMusic, PlaysAtTheStoredMusicVolume) {
    const StageMusicCase& c = GetParam();
    if (c.stored) store->setFloat(Key::musicvolume.name, c.volume);
    store->setInt(Key::bg_music.name, c.musicOn ? 1 : 0);
    open();
    // The music object starts inactive in this case, so the stored volume must also reach a source
    // that wakes long after the menu opened.
    if (!c.musicOn) {
        ASSERT_FALSE(shown("Menu/Music"));
        ASSERT_TRUE(tap("Canvas/ManPanel/Buttons/MusicOff"));  // turns the music on
        frames(1);
    }
    ASSERT_TRUE(shown("Menu/Music"));
    EXPECT_FLOAT_EQ(findByPath("Menu/Music")->getComponent<AudioSource>()->volume, c.heard);
    // For the first row this shows that the default of 1 was written to the store; for the others,
    // that the player's value was left alone.
    EXPECT_FLOAT_EQ(store->getFloat(Key::musicvolume.name), c.heard);
}

INSTANTIATE_TEST_SUITE_P(Table, StageMenuMusic,
                         ::testing::Values(StageMusicCase{false, 0, true, 1},
                                           StageMusicCase{true, 0.3f, true, 0.3f},
                                           StageMusicCase{true, 0.3f, false, 0.3f},
                                           StageMusicCase{true, 0, true, 0}));

TEST_F(StageMenu, TheSwitchesAreStoredAndAppliedAgainAtTheNextStart) {
    open();
    // Each button shows the present state and switches to the other one: tapping SoundOn turns the
    // sound off and stores 0.
    ASSERT_TRUE(tap("Canvas/ManPanel/Buttons/SoundOn"));
    ASSERT_TRUE(tap("Canvas/ManPanel/Buttons/MusicOn"));
    frames(1);
    EXPECT_EQ(store->getInt(Key::game_sount.name), 0);
    EXPECT_EQ(store->getInt(Key::bg_music.name), 0);
    EXPECT_TRUE(click()->mute);
    EXPECT_FALSE(shown("Menu/Music"));
    // The same store with a new scene, as at the next start, so the switches must be applied from
    // the keys alone.
    open();
    EXPECT_TRUE(click()->mute);
    EXPECT_TRUE(shown("Canvas/ManPanel/Buttons/SoundOff"));
    EXPECT_FALSE(shown("Menu/Music"));
    EXPECT_TRUE(shown("Canvas/ManPanel/Buttons/MusicOff"));
    ASSERT_TRUE(tap("Canvas/ManPanel/Buttons/SoundOff"));
    frames(1);
    EXPECT_EQ(store->getInt(Key::game_sount.name), 1);
    EXPECT_FALSE(click()->mute);
}

TEST_F(StageMenu, TheStripReopensAtTheLevelTheKeyNames) {
    struct Case {
        int nextLevel;
        bool stagePanel;
        float shift;
    };
    // 0 and 1 open the main panel, while anything higher opens the strip. Levels 9 and 10 share
    // the furthest shift, and 11, beyond the last position, opens the strip unshifted.
    const Case cases[] = {{0, false, 0},    {1, false, 0},    {2, true, 0},      {3, true, -754},
                          {5, true, -1277}, {9, true, -2390}, {10, true, -2390}, {11, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nextLevel);
        store->deleteAll();
        store->setInt(Key::nextLevel.name, c.nextLevel);
        open();
        EXPECT_EQ(shown("Canvas/StagePanel"), c.stagePanel);
        EXPECT_EQ(shown("Canvas/ManPanel"), !c.stagePanel);
        // A key above 1 is used up by opening the menu: 5 opens the strip at -1277 and leaves 0
        // behind, so the following start shows the main panel. A 1 is left as it is.
        EXPECT_EQ(store->getInt(Key::nextLevel.name), c.nextLevel > 1 ? 0 : c.nextLevel);
        EXPECT_FLOAT_EQ(findByPath("Canvas/StagePanel/Strip")->transform().position().x, c.shift);
    }
}

TEST_F(StageMenu, TheCoversFollowTheOpenLevelsAndTheCareer) {
    struct Case {
        int unLock, levelsUnlocked;  // -1: missing
        int open;
    };
    // The open levels are the larger of un_lock and LevelsUnlocked + 1. In the second row that is
    // the larger of 4 and 7, so covers 8 to 10 remain; in the third a career at 0 must not close
    // any of the 10 open levels.
    const Case cases[] = {{4, -1, 4}, {4, 6, 7}, {10, 0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        store->deleteAll();
        store->setInt(Key::un_lock.name, c.unLock);
        if (c.levelsUnlocked >= 0) store->setInt(Key::LevelsUnlocked.name, c.levelsUnlocked);
        open();
        for (int k = 2; k <= 10; ++k)
            EXPECT_EQ(findByPath("Canvas/StagePanel/Strip/Lock" + std::to_string(k))->activeSelf(),
                      k > c.open)
                << k;
    }
}

TEST_F(StageMenu, BackOnTheMainPanelAsksToQuitAndKeepsAsking) {
    open();
    back();
    EXPECT_TRUE(shown("Canvas/ManPanel/Quit"));
    EXPECT_FALSE(shown("Canvas/ManPanel/Buttons"));
    // The second press must neither close the confirmation nor quit the game; only the two buttons
    // decide.
    back();
    EXPECT_TRUE(shown("Canvas/ManPanel/Quit")) << "the main panel is still up: the confirmation stays";
    ASSERT_TRUE(tap("Canvas/ManPanel/Quit/No"));
    frames(1);
    EXPECT_FALSE(shown("Canvas/ManPanel/Quit"));
    EXPECT_FALSE(quitRequested());
    back();
    ASSERT_TRUE(tap("Canvas/ManPanel/Quit/Yes"));
    // Checked without another frame, so the tap itself has to make the request.
    EXPECT_TRUE(quitRequested());
}

TEST_F(StageMenu, ALevelButtonShowsThePlayPanelAndOnlyPlayLoadsTheStageOnce) {
    open();
    ASSERT_TRUE(tap("Canvas/ManPanel/Buttons/Play"));
    frames(1);
    EXPECT_TRUE(shown("Canvas/StagePanel"));
    EXPECT_FALSE(shown("Canvas/ManPanel"));
    mm->level_12();  // off the first screen of the strip
    frames(1);
    EXPECT_EQ(store->getInt(Key::level.name), 12);
    EXPECT_TRUE(shown("Canvas/PlayPanel"));
    EXPECT_TRUE(shown("Canvas/PlayPanel/Truck"));
    EXPECT_FALSE(shown("Canvas/StagePanel"));
    // Four seconds, longer than the three that loading takes after Play, so a load wrongly started
    // by the level button would have shown by now.
    frames(240);
    EXPECT_EQ(scenes->activeName(), "StageMenu") << "no scene loads before Play";
    ASSERT_TRUE(tap("Canvas/PlayPanel/Go"));
    int f = 0;
    // Counts the frames until the scene changes and gives up at 400, so a load that never comes
    // fails the checks below instead of hanging the test.
    for (; f < 400 && scenes->activeName() == "StageMenu"; ++f)
        frames(1);
    EXPECT_EQ(scenes->activeName(), "Stage_1") << "\"GamePlay\" is the day stage";
    // Three seconds at 60 frames a second are 180 frames; five either way allow for the frames
    // around the tap and the scene change.
    EXPECT_GE(f, 175);  // 3 s
    EXPECT_LE(f, 185);
    // The wait runs over many frames, so the single entry shows that the ad is asked for once and
    // not on each of them.
    EXPECT_EQ(Log::count("Ad"), 1u);
}

TEST_F(StageMenu, TheLevelButtonsOfTheStripAreTappable) {
    open();
    ASSERT_TRUE(tap("Canvas/ManPanel/Buttons/Play"));
    ASSERT_TRUE(tap("Canvas/StagePanel/Strip/Level1"));
    frames(1);
    EXPECT_EQ(store->getInt(Key::level.name), 1);
    ASSERT_TRUE(tap("Canvas/PlayPanel/Back"));
    frames(1);
    EXPECT_FALSE(shown("Canvas/PlayPanel"));
    // On an empty store only level 1 is open, so the cover lies over the second button and takes
    // it out of reach of a tap.
    EXPECT_EQ(test::reachable("Canvas/StagePanel/Strip/Level2"), nullptr) << "covered";
}

TEST_F(StageMenu, MainMenuLeadsBackToTheMainMenu) {
    open();
    ASSERT_TRUE(tap("Canvas/ManPanel/Buttons/MainMenu"));
    // Here the scene changes within one frame of the tap, without the wait that Play has.
    frames(1);
    EXPECT_EQ(scenes->activeName(), "MainMenu");
}
