// A whole game run recorded and played back in the same process, as two launches of the game would:
// the replay ends on the recorded state, and a replay that cannot be the same run is refused.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "platform/input/input.h"
#include "platform/input/player_settings.h"
#include "platform/object/statics.h"
#include "platform/services/log.h"

using namespace zv;
namespace fs = std::filesystem;

namespace {

// Keys, tilts, both weapons and a pause through the on-screen buttons: every kind of input a replay keeps.
constexpr const char* kScript = R"(0 press accelerate
1.5 tilt 0.6
2.5 tilt -0.4
3 press fire
3.5 release fire
3.6 press rocket
3.7 release rocket
4 click Canvas/Controls/PauseButton
4.5 click Canvas/PausePanel/Resume
5 tilt 0
)";

class ReplayRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zv-replay-run-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "input.txt") << kScript;
    }
    void TearDown() override {
        app.reset();
        fs::remove_all(dir);
    }
    // A fresh launch: nothing carried over from the last one but the files.
    void launch() {
        app.reset();
        Log::clear();
        Statics::resetAll();
        Input::state() = InputState{};
        app = std::make_unique<GameApp>();
    }
    // Records `frames` frames of Stage 1 with the script into replay.zvr; returns the final hash.
    // `between(i)` runs before frame i, where the window's event pump runs.
    uint64_t record(int frames, const std::function<void(int)>& between = {}) {
        launch();
        AppOptions o;
        o.headless = true;
        o.scene = "Stage_1";
        o.dataDir = (dir / "player").string();
        o.inputFile = (dir / "input.txt").string();
        o.record = replayPath();
        o.seed = 7;
        PrefValue level;
        std::string err;
        EXPECT_TRUE(parsePref("selectedLevel", "2", level, err)) << err;
        o.prefs.push_back(level);
        EXPECT_TRUE(app->boot(o, err)) << err;
        for (int i = 0; i < frames; ++i) {
            if (between) between(i);
            app->frame(1.0 / 60.0);
        }
        uint64_t h = app->stateHash();
        app->finishRecording();
        return h;
    }
    // Boots a playback of `path`; false with the boot's message in `err`.
    bool bootReplay(const std::string& path, std::string& err) {
        launch();
        AppOptions o;
        o.headless = true;
        o.replay = path;
        o.dataDir = (dir / "elsewhere").string();
        return app->boot(o, err);
    }
    void playToEnd() {
        while (!app->replay()->done()) {
            const ReplayFrame& f = app->replay()->next();
            if (f.adClosed) app->closeAd();
            app->frame(f.dt);
        }
    }
    std::string replayPath() const { return (dir / "replay.zvr").string(); }
    // The replay's bytes with one header line changed.
    std::string rewrite(const std::string& prefix, const std::string& line) {
        std::ifstream in(replayPath(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = bytes.find("\n" + prefix) + 1;
        size_t end = bytes.find('\n', at);
        bytes.replace(at, end - at, line);
        std::string out = (dir / "changed.zvr").string();
        std::ofstream(out, std::ios::binary) << bytes;
        return out;
    }

    fs::path dir;
    std::unique_ptr<GameApp> app;
};

}  // namespace

TEST_F(ReplayRun, PlaysBackToTheRecordedState) {
    const uint64_t recorded = record(400);
    std::string err;
    ASSERT_TRUE(bootReplay(replayPath(), err)) << err;
    EXPECT_EQ(app->replayData().frames.size(), 400u);
    playToEnd();
    EXPECT_EQ(app->stateHash(), recorded);
    EXPECT_EQ(app->finishReplay(), 0);
    EXPECT_TRUE(Log::contains("the final state matches the recording"));
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "progress.db"))
        << "a replay leaves the player's progress alone";
}

// A key given to a control in the settings arrives from the window's event pump, between two frames;
// the replay gives it to the same frame, so the stored binding and the run after it are the same.
TEST_F(ReplayRun, AKeyBoundInTheSettingsPlaysBack) {
    std::ofstream(dir / "input.txt") << R"(1 click Canvas/Controls/PauseButton
1.2 click Canvas/PausePanel/Settings
2 click Canvas/SettingsPanel/KeysTab
2.2 click Canvas/SettingsPanel/KeysPage/Accelerate/Key1
3 click Canvas/SettingsPanel/Back
3.6 click Canvas/PausePanel/Resume
)";
    const uint64_t recorded = record(360, [](int frame) {
        if (frame == 150) {
            EXPECT_TRUE(BindingCapture::offerKey(SDL_SCANCODE_K)) << "the slot waits for a key";
        }
    });
    std::string err;
    ASSERT_TRUE(bootReplay(replayPath(), err)) << err;
    EXPECT_EQ(app->store().getString("keys.accelerate"), "") << "the replay starts before the binding";
    playToEnd();
    EXPECT_EQ(app->store().getString("keys.accelerate"), "K, Up, pad:righttrigger");
    EXPECT_EQ(app->stateHash(), recorded);
    EXPECT_EQ(app->finishReplay(), 0);
}

TEST_F(ReplayRun, ARunThatEndsElsewhereSaysSo) {
    record(200);
    // The end record is the last 8 bytes: change the hash it holds.
    std::string bytes;
    {
        std::ifstream in(replayPath(), std::ios::binary);
        bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bytes[bytes.size() - 8] ^= 1;
    std::ofstream(replayPath(), std::ios::binary | std::ios::trunc) << bytes;
    std::string err;
    ASSERT_TRUE(bootReplay(replayPath(), err)) << err;
    playToEnd();
    EXPECT_EQ(app->finishReplay(), kExitReplayDiffers);
    EXPECT_TRUE(Log::contains("the final state differs from the recording"));
}

// A replay of another build or other content cannot be the same run: it is refused before the first
// frame, with the file named and the reason given.
TEST_F(ReplayRun, AnotherBuildOrOtherContentIsRefused) {
    record(10);
    const struct {
        const char* prefix;
        std::string line;
        const char* says;
    } cases[] = {
        {"version ", "version 0000000000ff", "recorded by build 0000000000ff, this is build"},
        {"content ", "content 0000000000000001", "recorded on other content"},
    };
    for (const auto& c : cases) {
        const std::string path = rewrite(c.prefix, c.line);
        std::string err;
        EXPECT_FALSE(bootReplay(path, err)) << c.prefix;
        EXPECT_EQ(app->bootExitCode(), kExitOtherBuild) << c.prefix;
        EXPECT_EQ(err.rfind(path + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

TEST_F(ReplayRun, ABadFileIsABadFile) {
    std::ofstream(dir / "bad.zvr") << "zorvanta replay 1\nversion x\n";
    std::string err;
    EXPECT_FALSE(bootReplay((dir / "bad.zvr").string(), err));
    EXPECT_EQ(app->bootExitCode(), 1);
    EXPECT_EQ(err.rfind((dir / "bad.zvr").string() + ": header line 3: expected 'content", 0), 0u) << err;
}

// The flags that would change the run a replay holds are refused with the replay.
TEST(ReplayFlags, FlagsThatWouldChangeTheRunAreRefused) {
    const char* clashes[][2] = {{"--scene", "Stage_1"}, {"--seed", "3"},          {"--input", "x.txt"},
                                {"--pref", "Cash=5"},   {"--date", "2026-01-01"}, {"--ads", "none"},
                                {"--record", "y.zvr"},  {"--seconds", "5"},       {"--dt", "0.02"}};
    for (auto& c : clashes) {
        const char* argv[] = {"zorvanta", "--headless", "--replay", "r.zvr", c[0], c[1]};
        AppOptions o;
        std::string err;
        EXPECT_FALSE(parseArgs(6, const_cast<char**>(argv), o, err)) << c[0];
        EXPECT_NE(err.find(std::string(c[0]) + " cannot change it"), std::string::npos) << err;
    }
    const char* fine[] = {"zorvanta", "--headless", "--replay", "r.zvr", "--hash", "--watch", "key:Cash"};
    AppOptions o;
    std::string err;
    EXPECT_TRUE(parseArgs(7, const_cast<char**>(fine), o, err)) << err;
    EXPECT_EQ(o.replay, "r.zvr");
}
