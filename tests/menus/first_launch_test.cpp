// The whole game from its boot scene, as a player meets it: the real store file, the simulated ad
// network, taps through the pointer routing and the accelerator held on the highway.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "common/held_input.h"
#include "core/SaveKeys.h"
#include "gameplay/LevelManager.h"
#include "gameplay/playerControler.h"
#include "menus/MenuController.h"
#include "menus/taps.h"
#include "platform/object/statics.h"
#include "platform/render/visuals.h"
#include "platform/services/log.h"
#include "platform/services/system.h"
#include "platform/store/store.h"

using namespace zv;

// Boots the whole game headless on a store kept in a temporary directory of the running case, then
// plays it through taps and frames. launch() builds the GameApp that the other helpers
// dereference, so it has to come first; frames() steps the app, while tap() and reach() step it
// until a button or a scene is ready. A second launch() in a case replaces the app but keeps the
// directory, which is how the cases see what outlives a process. The last test leaves the fixture
// aside: it runs the game's binary on a script of clicks and judges it by exit status and log.
class FirstLaunch : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::clear();
        Statics::resetAll();
        // The process id and the case name go into the path, so cases running side by side in
        // several processes do not share a progress.db.
        dir = std::filesystem::temp_directory_path() /
              ("zv-launch-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left over under the same name would turn a first launch into a later one, so
        // it is cleared before the case and not just after it.
        std::filesystem::remove_all(dir);
    }
    void TearDown() override {
        // The app goes before its directory, so nothing is still using the store when the files
        // are removed. It also goes while held exists: held is declared after app, so member
        // destruction alone would take held first.
        app.reset();
        std::filesystem::remove_all(dir);
    }
    // A launch from the build list's boot scene; `prefs` as --pref gives them. The clock stands on one
    // date; unless a case says otherwise, that day's gift is taken, so its panel stays out of the way.
    void launch(std::vector<std::pair<std::string, std::string>> prefs = {}, bool giftTaken = true) {
        // The old app is destroyed before the new one is made, so two of them never work on one
        // directory. The directory is left as it is, and the new app finds the progress saved
        // there.
        app.reset();
        AppOptions o;
        o.headless = true;
        o.dataDir = dir.string();
        o.date = "2026-06-15T10:00";
        // The day must match the one in o.date above; move one and the other has to follow, or the
        // gift counts as taken on a different day.
        if (giftTaken) prefs.emplace_back("lastgiftdatetime", "2026-06-15");
        for (auto& [k, v] : prefs) {
            PrefValue p;
            std::string err;
            // A fatal assertion returns from the function it stands in, so launch() has to stay
            // void.
            ASSERT_TRUE(parsePref(k, v, p, err)) << err;
            o.prefs.push_back(std::move(p));
        }
        app = std::make_unique<GameApp>();
        std::string err;
        ASSERT_TRUE(app->boot(o, err)) << err;
        // The app gets the address of held, so a later held.hold() in a case reaches the running
        // game without another call here.
        app->setInputSource(&held);
    }
    void frames(int n) {
        // Each frame advances the game by a sixtieth of a second: frames(90) is a second and a
        // half of game time.
        for (int i = 0; i < n; ++i)
            app->frame(1.0 / 60.0);
    }
    ::testing::AssertionResult tap(const std::string& path, int maxFrames = 600) {
        // The stepping is passed in as a callback that runs one frame at a time. The default limit
        // of 600 frames gives a button ten seconds of game time to become ready.
        return test::tapWhenReady(
            path, [this] { frames(1); }, maxFrames);
    }
    // Frames until the scene is `name`; false after `max`.
    bool reach(const char* name, int max) {
        // The name is checked before each step, so a scene that is already active costs no frame.
        // With max 60 there are at most 60 frames and 61 checks, the last one after the loop.
        for (int i = 0; i < max; ++i) {
            if (app->scenes().activeName() == name) return true;
            frames(1);
        }
        return app->scenes().activeName() == name;
    }
    int key(const IntKey& k) { return app->store().getInt(k.name); }

    std::filesystem::path dir;
    std::unique_ptr<GameApp> app;
    test::HeldInput held;
};

TEST_F(FirstLaunch, ConsentOnceTheFirstRunValuesAndAQuitThatKeepsThem) {
    launch();
    EXPECT_EQ(app->scenes().activeName(), "Startup") << "the boot scene";
    // A second and a half without a tap shows that no timer carries the boot scene past the
    // consent screen.
    frames(90);
    EXPECT_EQ(app->scenes().activeName(), "Startup") << "waits for consent";
    ASSERT_TRUE(tap("Canvas/Privacy/Accept"));
    ASSERT_TRUE(reach("MainMenu", 60));
    ASSERT_TRUE(tap("Canvas/PrivacyNotice/Ok")) << "the menu's first-run notice";
    // The key is held by reference, so it must outlive the table. CarsUnlockedN.at() yields a
    // pointer, which is why those rows dereference it.
    struct Want {
        const IntKey& key;
        int value;
    };
    for (const Want& w :
         {Want{Key::privacy, 1}, Want{Key::FT, 1}, Want{Key::firsttimesync, 1}, Want{Key::Cash, 500},
          Want{Key::LevelsUnlocked, 0}, Want{Key::envsUnlocked, 1}, Want{Key::Modelock1, 0},
          Want{Key::Modelock2, 0}, Want{Key::selectedMode, 0}, Want{Key::selectedLevel, 1},
          Want{Key::SelectedEnv, 0}, Want{Key::SelectedPlayerCarIndex, 0}, Want{Key::FreeRide, 0},
          Want{Key::main1, 0}, Want{*Key::CarsUnlockedN.at(1), 0}, Want{*Key::CarsUnlockedN.at(2), 0},
          Want{*Key::CarsUnlockedN.at(3), 0}}) {
        // Many expected values are 0, so the value alone proves little; hasKey shows that the
        // number was really stored and is not what getInt gives for a missing key.
        EXPECT_TRUE(app->store().hasKey(w.key.name)) << w.key.name;
        EXPECT_EQ(key(w.key), w.value) << w.key.name;
    }
    EXPECT_FLOAT_EQ(app->store().getFloat(Key::musicvolume.name), 1.0f);
    ASSERT_TRUE(tap("Canvas/RightBar/Exit"));
    ASSERT_TRUE(tap("Canvas/ExitPanel/Yes"));
    EXPECT_TRUE(quitRequested());
    // The file is opened a second time while the app is still alive, so the values can be read
    // here only if they were already written out, not left for the shutdown.
    auto file = openSqliteStore((dir / "progress.db").string());
    EXPECT_EQ(file->getInt(Key::Cash.name), 500) << "committed before the process ends";
    EXPECT_EQ(file->getInt(Key::privacy.name), 1);
    file.reset();

    // The quit request lives outside the app and survives its destruction; without this the next
    // launch would start with a quit pending.
    clearQuitRequest();
    launch();
    frames(1);
    EXPECT_FALSE(findByPath("Canvas/Privacy")->activeSelf()) << "consent is asked once";
    // No tap comes before this: with consent stored, the boot scene has to move on by itself
    // within 45 frames.
    ASSERT_TRUE(reach("MainMenu", 45));
    frames(30);
    EXPECT_FALSE(findByPath("Canvas/PrivacyNotice")->activeSelf());
    EXPECT_EQ(key(Key::Cash), 500) << "the starting cash is given once";
}

TEST_F(FirstLaunch, WithdrawnConsentSurvivesTheQuitAndTheNextLaunchAsksAgain) {
    launch();
    ASSERT_TRUE(tap("Canvas/Privacy/Accept"));
    ASSERT_TRUE(reach("MainMenu", 60));
    ASSERT_TRUE(tap("Canvas/PrivacyNotice/Ok"));
    // The order matters, as each tap brings in the panel that holds the next button.
    for (const char* p : {"Canvas/RightBar/More", "Canvas/More/Privacy", "Canvas/PrivacyOptions/Withdraw",
                          "Canvas/Withdraw/Yes"})
        ASSERT_TRUE(tap(p)) << p;
    EXPECT_TRUE(quitRequested()) << "the game closes inside the handler";
    auto file = openSqliteStore((dir / "progress.db").string());
    // The fallback of -1 tells a stored 0 from an erased key: withdrawing has to write the 0.
    EXPECT_EQ(file->getInt(Key::privacy.name, -1), 0) << "committed before the process ends";
    file.reset();

    app.reset();  // the process ends without another frame
    clearQuitRequest();
    launch();
    frames(1);
    EXPECT_EQ(app->scenes().activeName(), "Startup");
    EXPECT_TRUE(findByPath("Canvas/Privacy")->activeSelf()) << "the consent screen asks again";
    frames(120);
    EXPECT_EQ(app->scenes().activeName(), "Startup") << "and waits for the answer";
    ASSERT_TRUE(tap("Canvas/Privacy/Accept"));
    ASSERT_TRUE(reach("MainMenu", 60));
    EXPECT_EQ(key(Key::privacy), 1);
}

// From the boot scene through career level 1 and back through Next to level 2, with an environment and a
// truck bought on the way. One level pays about 850, less than an environment and a truck cost together,
// so the launch tops the wallet up by 6000 (and marks the garage's first-run seed as done so it leaves
// the wallet alone); the run's own pay is on top of that, and the purchases spend exactly 6000.
TEST_F(FirstLaunch, BootToLevelTwoWithABoughtEnvironmentAndTruck) {
    launch({{"Cash", "6000"}, {"firsttimesync", "1"}});
    ASSERT_TRUE(tap("Canvas/Privacy/Accept"));
    ASSERT_TRUE(reach("MainMenu", 60));
    ASSERT_TRUE(tap("Canvas/PrivacyNotice/Ok"));
    ASSERT_TRUE(tap("Canvas/RightBar/Play"));
    ASSERT_TRUE(tap("Canvas/ModeAndEnvironment/ModeCareer"));
    ASSERT_TRUE(tap("Canvas/ModeAndEnvironment/EnvDay"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    ASSERT_TRUE(tap("Canvas/CareerLevels/Strip/Level1"));
    // reachable() answers at once with null for a button that cannot be tapped, where tap() would
    // step up to 600 frames before failing.
    EXPECT_EQ(test::reachable("Canvas/CareerLevels/Strip/Level2"), nullptr) << "level 2 is still locked";
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    ASSERT_TRUE(tap("Canvas/GarageVehicles/Vehicle0"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    ASSERT_TRUE(reach("Stage_1", 200));
    findByPath("Traffic")->setActive(false);  // the flow, not the driving: nothing in the way

    held.hold(Control::Accelerate, true);
    Object* done = findByPath("Canvas/LevelCompleted");
    // The limit is 60 * 60 frames, one minute of game time. The panel is looked up once before the
    // loop and stays valid because the stage is not unloaded while the truck drives.
    for (int f = 0; f < 60 * 60 && !done->activeSelf(); ++f)
        frames(1);
    // held belongs to the fixture and not to the scene, so a pedal left down would still be down
    // when level 2 starts.
    held.hold(Control::Accelerate, false);
    ASSERT_TRUE(done->activeSelf()) << "career level 1 completed";
    // The count is of completed levels: at 0 level 1 is open, at 1 level 2 is open as well.
    EXPECT_EQ(key(Key::LevelsUnlocked), 1);
    ASSERT_TRUE(tap("Canvas/LevelCompleted/Next"));
    ASSERT_TRUE(reach("MainMenu", 600)) << "after the interstitial";
    ASSERT_TRUE(tap("Canvas/CareerLevels/Strip/Level2")) << "the list reopens with level 2 open";
    auto* mc = findObjectOfType<MenuController>();
    EXPECT_EQ(mc->my_count, 2);
    EXPECT_EQ(key(Key::selectedLevel), 2);
    const int cashOnReturn = key(Key::Cash);
    ASSERT_GT(cashOnReturn, 6000) << "the completed panel paid the run";

    ASSERT_TRUE(tap("Canvas/FlowBar/Back"));
    // The lock takes the tap that buys; once it is gone, the environment's own button makes the
    // choice. This one costs 2000, which leaves 4000 of the 6000 for the truck.
    ASSERT_TRUE(tap("Canvas/ModeAndEnvironment/EnvNight/Lock"));
    ASSERT_TRUE(tap("Canvas/Unlocked/Ok"));
    ASSERT_TRUE(tap("Canvas/ModeAndEnvironment/EnvNight"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    ASSERT_TRUE(tap("Canvas/CareerLevels/Strip/Level2"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    ASSERT_TRUE(tap("Canvas/GarageVehicles/Vehicle1"));
    // The garage lets a locked truck be chosen, so this Next brings up the purchase bar instead of
    // the stage. After the purchase the same button starts the level.
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    ASSERT_TRUE(tap("Canvas/PurchaseBar/Buy")) << "the gate offers the locked truck";
    ASSERT_TRUE(tap("Canvas/Unlocked/Ok"));
    ASSERT_TRUE(tap("Canvas/FlowBar/Next"));
    ASSERT_TRUE(reach("Stage_1", 200));
    frames(2);

    auto* lm = findObjectOfType<LevelManager>();
    EXPECT_EQ(lm->currentLevel, 2);
    EXPECT_EQ(lm->distanceToTravel, 4000);
    EXPECT_EQ(findObjectOfType<playerControler>()->current_car, 1);
    EXPECT_TRUE(findByPath("player/Truck1")->activeSelf());
    EXPECT_FALSE(findByPath("player/Truck0")->activeSelf());
    // The night highway, with no time of day stored, keeps its own night.
    EXPECT_EQ(Environment::active(),
              findByPath("Selection/Night/TimeOfDay/Night")->getComponent<Environment>());
    EXPECT_TRUE(findByPath("Selection/Variants/Standard")->activeSelf());

    struct Want {
        const IntKey& key;
        int value;
    };
    // Numbering differs between keys: selectedLevel counts from 1, so level 2 is stored as 2,
    // while SelectedEnv and SelectedPlayerCarIndex count from 0, so the second environment and the
    // second truck are stored as 1.
    for (const Want& w :
         {Want{Key::privacy, 1}, Want{Key::FT, 1}, Want{Key::firsttimesync, 1},
          Want{Key::Cash, cashOnReturn - 6000}, Want{Key::LevelsUnlocked, 1}, Want{Key::envsUnlocked, 2},
          Want{Key::Modelock1, 0}, Want{Key::Modelock2, 0}, Want{Key::selectedMode, 0},
          Want{Key::selectedLevel, 2}, Want{Key::SelectedEnv, 1}, Want{Key::SelectedPlayerCarIndex, 1},
          Want{Key::CarsUnlocked, 1}, Want{*Key::CarsUnlockedN.at(1), 1}, Want{*Key::CarsUnlockedN.at(2), 0},
          Want{*Key::CarsUnlockedN.at(3), 0}, Want{Key::option, 1}, Want{Key::FreeRide, 0},
          Want{Key::main1, 0}}) {
        EXPECT_TRUE(app->store().hasKey(w.key.name)) << w.key.name;
        EXPECT_EQ(key(w.key), w.value) << w.key.name;
    }
    EXPECT_FALSE(app->store().hasKey(Key::levelnext.name)) << "only the classic route's bar writes it";
}

// The same road for the headless runner: a script of clicks from the boot scene to the highway.
TEST(Runner, AScriptOfClicksGoesFromTheBootSceneThroughTheMenuToTheHighway) {
    auto d = std::filesystem::temp_directory_path() / ("zv-runner-menu-" + std::to_string(getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    // The stream is a temporary, closed at the end of the statement, so the script is complete on
    // disk before the runner starts. Each line is a time in seconds and a click; the three Next
    // clicks take the choices as they stand.
    std::ofstream(d / "in.txt") << "0.3 click Canvas/Privacy/Accept\n"
                                   "1.5 click Canvas/PrivacyNotice/Ok\n"
                                   "2.0 click Canvas/RightBar/Play\n"
                                   "2.6 click Canvas/FlowBar/Next\n"
                                   "3.2 click Canvas/FlowBar/Next\n"
                                   "3.8 click Canvas/FlowBar/Next\n";
    std::string cmd =
        std::string(ZV_BINARY) +
        " --headless --seconds 8 --date 2026-06-15 --pref lastgiftdatetime=2026-06-15 --input " +
        (d / "in.txt").string() + " --data-dir " + (d / "data").string() + " --watch key:selectedLevel 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    // The pipe is read until fread returns 0 at the end of the output; a runner with more to say
    // than the pipe holds would otherwise block and never exit.
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    // pclose returns a wait status, not an exit code, so it is first tested for a normal exit and
    // then unpacked.
    int st = pclose(p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
    auto boot = out.find("scene: loaded 'Startup'");
    auto menu = out.find("scene: loaded 'MainMenu'");
    auto stage = out.find("scene: loaded 'Stage_1'");
    ASSERT_NE(boot, std::string::npos) << out;
    ASSERT_NE(menu, std::string::npos) << out;
    ASSERT_NE(stage, std::string::npos) << out;
    // find gives the first match, so comparing the offsets proves the order in which the scenes
    // were loaded.
    EXPECT_LT(boot, menu);
    EXPECT_LT(menu, stage);
    EXPECT_EQ(out.find("is not clickable now"), std::string::npos) << out;
    // This text has no colon after "scene", so the "scene: loaded" lines searched above cannot
    // satisfy it.
    EXPECT_NE(out.find("scene 'Stage_1'"), std::string::npos) << "the run ends on the highway";
    std::filesystem::remove_all(d);
}
