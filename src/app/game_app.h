#pragma once
// The game process: options, the engine and its services, the build list, and the frame.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/replay.h"
#include "platform/object/engine.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/simulated_ads.h"
#include "platform/store/keys.h"
#include "platform/store/store.h"

namespace zv {

// A --pref KEY=VALUE, typed by the key's declaration (or its int:/float:/text: prefix).
struct PrefValue {
    std::string key;
    KeyType type = KeyType::Int;
    int i = 0;
    float f = 0;
    std::string s;
};
bool parseIndex(const std::string& s, int& out);
bool parsePref(const std::string& key, std::string value, PrefValue& out, std::string& err);
void applyPref(Store& s, const PrefValue& p);

struct AppOptions {
    bool headless = false;
    bool help = false;
    bool hash = false;  // --hash: log the final state's hash
    std::string date;  // --date: the local date (and time) the clock starts at
    std::string formatContent;  // --format-content DIR: lay out its JSON files canonically
    bool formatCheck = false;  // --check: only say which files differ
    std::string scene;  // empty: the build list's boot scene
    double seconds = 10;
    bool secondsGiven = false;
    double dt = 1.0 / 60.0;
    uint64_t seed = 1;
    std::string dataDir;
    std::string inputFile;
    std::string contentDir;
    std::vector<PrefValue> prefs;  // written before the first scene
    std::vector<std::string> watches;
    std::string ads = "fill";
    std::string autopilot;  // --autopilot: a driving style; empty, the player drives
    int windowW = 1280, windowH = 720;
    bool fullscreen = false;
    std::string screenshot;
    int frames = 0;
    std::string replay;  // --replay FILE: play a recorded run back
    std::string record;  // --record FILE: record this run there
    bool recordWindow = true;  // a window run records into the data dir's replays (--no-record: not)
    bool seedGiven = false, adsGiven = false, dtGiven = false;
};

// The build's version, which a replay must match to play back.
const char* buildVersion();
// Replays the window keeps in the data dir's "replays" folder.
constexpr size_t kKeptReplays = 20;
// Exit codes beyond a bad flag (2) and a bad file (1).
constexpr int kExitOtherBuild = 3;  // a replay recorded by another build or on other content
constexpr int kExitReplayDiffers = 4;  // a replay that did not end on its recorded state

// Exit code 2 and a message on a bad flag.
bool parseArgs(int argc, char** argv, AppOptions& out, std::string& err);
const char* usage();
std::string defaultDataDir();

class GameApp {
  public:
    GameApp();
    ~GameApp();

    // Opens the store, reads the build list and the input script, loads the first scene.
    bool boot(const AppOptions& o, std::string& err);
    void frame(double dt);
    // A load failure during the run (bad scene file, unknown scene).
    const std::optional<std::string>& error() const { return scenes_->error(); }

    Engine& engine() { return *engine_; }
    Store& store() { return *store_; }
    SceneManager& scenes() { return *scenes_; }
    const AppOptions& options() const { return opts_; }
    // Extra input (the desktop's keyboard and mouse) sampled after the script.
    void setInputSource(InputSource* s) { live_ = s; }
    std::string summary() const;
    uint64_t stateHash() const;
    SimulatedAdNetwork* ads() const { return ads_; }
    // Closes the full-screen ad the player closed, before the next frame (recorded with it).
    void closeAd();
    // The exit code for a failed boot.
    int bootExitCode() const { return bootExitCode_; }

    // Recording: the window's pointer events as the desktop handles them.
    void recordPointer(const ReplayPointer& p) {
        if (recorder_) recorder_->pointer(p);
    }
    bool recording() const { return recorder_ != nullptr; }
    // Ends the recording with the final state's hash; the file is complete after it.
    void finishRecording();
    const std::string& recordingPath() const { return writer_.path(); }

    // Playing back: the replay being played, or null.
    ReplayInput* replay() { return replayInput_.get(); }
    const Replay& replayData() const { return replay_; }
    // After the last frame of a replay: logs how it ended; the process's exit code.
    int finishReplay();

  private:
    void sampleInput();
    void reportWatches();
    bool loadReplay(std::string& err);
    bool startRecording(std::string& err);

    AppOptions opts_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<ScriptInput> script_;
    InputSource* live_ = nullptr;
    SimulatedAdNetwork* ads_ = nullptr;  // owned by the platform's ad-network slot
    int bootExitCode_ = 1;
    Replay replay_;
    std::unique_ptr<ReplayInput> replayInput_;
    ReplayWriter writer_;
    std::unique_ptr<ReplayRecorder> recorder_;
    struct Watch {
        std::string what, last;
        bool seen = false;
        Ref<Object> target;  // found once, then followed even when re-parented
    };
    std::vector<Watch> watches_;
};

// The headless run: fixed frame time, prints the log, exits with 0, or 1 on a load failure.
int runHeadless(GameApp& app);
// The window: opens it (exit 1 with a message when it cannot), runs until it closes or the screenshot
// is written.
int runDesktop(GameApp& app);

}  // namespace zv
