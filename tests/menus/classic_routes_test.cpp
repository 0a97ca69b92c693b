// The classic menu, the stage menu and sharing for the headless runner: scripts of clicks from the boot
// scene through the main menu's Classic button, with the saved keys each screen writes watched. The stage
// menu is the scene after the classic menu in the build list: its loading screen loads the next index.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
// Drives the built game as a child process and judges it by its printed output and exit status.
// Each test writes a script of timed clicks, runScript() runs it in a fresh data directory and
// returns what was printed, and inOrder() checks that the expected scene loads, key changes and
// messages came in sequence. No state passes from one run to the next, so a script has to start at
// the boot scene and get through the privacy screens itself.
struct RunResult {
    std::string out;
    int status = -1;
};

// Runs the game headless from its boot scene with `script` as its input.
RunResult runScript(const std::string& name, const std::string& script, const std::string& args) {
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    auto d = std::filesystem::temp_directory_path() / ("zv-" + name + "-" + std::to_string(getpid()));
    // Saved data left under the same name would change what the run starts from, so the directory
    // is emptied first.
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // game opens the script.
    std::ofstream(d / "in.txt") << script;
    // Standard error is merged into the pipe, so messages from both streams end up in the text
    // that is searched.
    std::string cmd = std::string(ZV_BINARY) + " --headless --input " + (d / "in.txt").string() +
                      " --data-dir " + (d / "data").string() + " " + args + " 2>&1";
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    // Reads until the pipe closes, which is when fread returns 0. The output may be longer than
    // the buffer, so it is appended piece by piece.
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
        r.out.append(buf.data(), n);
    // pclose waits for the child and returns a wait status, not a plain exit code; callers need
    // WIFEXITED and WEXITSTATUS to read it.
    r.status = pclose(p);
    std::filesystem::remove_all(d);
    return r;
}

// Positions of `lines` in `out`, each after the one before; the first missing one fails.
::testing::AssertionResult inOrder(const std::string& out, std::initializer_list<const char*> lines) {
    // Other output may stand between two expected lines, since only their order counts.
    size_t at = 0;
    for (const char* l : lines) {
        size_t f = out.find(l, at);
        if (f == std::string::npos)
            return ::testing::AssertionFailure() << "missing, in order: '" << l << "'";
        // The search resumes one character past the start of the match, so a line listed twice
        // needs two occurrences. The menu route relies on this for its repeated scene loads.
        at = f + 1;
    }
    return ::testing::AssertionSuccess();
}

// Each line is a time in seconds, an action and an object path. Scripts that append to this prefix
// continue after 2.2 s.
const char* kToClassic =
    "0.3 click Canvas/Privacy/Accept\n"
    "1.5 click Canvas/PrivacyNotice/Ok\n"
    "2.2 click Canvas/RightBar/Classic\n";
}  // namespace

// Walks the classic menu in one visit: share, mute, buy a truck, then pick a night level and
// drive. The last click is at 4.8 s, which leaves about three of the 8 seconds for the stage to
// load.
TEST(ClassicRoutes, ShareSoundShopAndANightLevelFromTheMainMenuToTheNightStage) {
    std::string script = std::string(kToClassic) +
                         "2.6 click Canvas/PlayPanel/Share\n"
                         "2.8 click ShareSheet/Copy\n"
                         "3.0 click ShareSheet/Close\n"
                         "3.2 click Canvas/PlayPanel/SoundOff\n"
                         "3.4 click Canvas/PlayPanel/Shop\n"
                         "3.6 click Canvas/Garage/Next\n"
                         "3.8 click Canvas/Garage/Infos/Info1/Buy\n"
                         "4.0 click Canvas/Garage/Back\n"
                         "4.2 click Canvas/PlayPanel/Play\n"
                         "4.4 click Canvas/LevelPanal/Night\n"
                         "4.6 click Canvas/NightPanal/Level1\n"
                         "4.8 click Canvas/Garage/Drive\n";
    // The score is preset to 150, so buying the truck has to leave 50, and that value is reported
    // before truck1 turns 1.
    RunResult r =
        runScript("classic", script,
                  "--seconds 8 --pref totalScore=150 --watch key:SoundValue --watch key:totalScore "
                  "--watch key:truck1 --watch key:level --watch key:selectedLevel --watch key:un_lock_Night");
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.out;
    // The clicks go by the clock, so this catches one that came before its button was ready.
    EXPECT_EQ(r.out.find("is not clickable now"), std::string::npos) << r.out;
    EXPECT_TRUE(
        inOrder(r.out, {"scene: loaded 'MainMenu'", "scene: loaded 'ClassicMenu'", "key:un_lock_Night = 1",
                        "share: Zorvanta | https://store.example/apps/zorvanta",
                        "system: clipboard https://store.example/apps/zorvanta", "key:SoundValue = 0",
                        "key:totalScore = 50", "key:truck1 = 1", "key:level = 1", "scene: loaded 'Stage_2'"}))
        << r.out;
    // The load line reads "scene: loaded 'Stage_2'" and does not contain this text, so a separate
    // mention of the scene is required.
    EXPECT_NE(r.out.find("scene 'Stage_2'"), std::string::npos) << "the run ends on the night stage";
}

// Goes back to the main menu once from the classic menu and once from the stage menu, then enters
// the stage menu again to start level 1. The gaps of 2.3 s after each StageMenu click leave time
// for the loading screen in between.
TEST(ClassicRoutes, BothMenusLeadBackToTheMainMenuAndTheStageMenuIntoGamePlay) {
    std::string script = std::string(kToClassic) +
                         "2.5 click Canvas/PlayPanel/MainMenu\n"
                         "4.5 click Canvas/RightBar/Classic\n"
                         "4.8 click Canvas/PlayPanel/StageMenu\n"
                         "7.1 click Canvas/ManPanel/Buttons/MainMenu\n"
                         "7.6 click Canvas/RightBar/Classic\n"
                         "7.9 click Canvas/PlayPanel/StageMenu\n"
                         "10.2 click Canvas/ManPanel/Buttons/Play\n"
                         "10.4 click Canvas/StagePanel/Strip/Level1\n"
                         "10.8 click Canvas/PlayPanel/Go\n";
    RunResult r = runScript("stages", script,
                            "--seconds 20 --watch key:game_sount --watch key:bg_music --watch key:totalScore "
                            "--watch key:un_lock --watch key:level");
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.out;
    EXPECT_EQ(r.out.find("is not clickable now"), std::string::npos) << r.out;
    // The search is case-sensitive, so "Ad" near the end is not satisfied by an "ADs" line. The
    // third load of the classic menu is not listed, which inOrder() allows.
    EXPECT_TRUE(inOrder(
        r.out, {"scene: loaded 'ClassicMenu'", "key:un_lock = 1", "ADs", "scene: loaded 'MainMenu'",
                "scene: loaded 'ClassicMenu'", "scene: loaded 'StageMenu'", "music cheack",
                "key:game_sount = 1", "key:bg_music = 1", "key:totalScore = 100", "scene: loaded 'MainMenu'",
                "scene: loaded 'StageMenu'", "key:level = 1", "Ad", "scene: loaded 'Stage_1'"}))
        << r.out;
    // Searched over the whole output, because inOrder() would accept a 0 printed between two
    // expected lines.
    EXPECT_EQ(r.out.find("key:game_sount = 0"), std::string::npos) << "sound stays on for a first start";
}
