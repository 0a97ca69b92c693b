/*
 * Boots a run from its options, steps it frame by frame and can record it or play a recording
 * back. boot() fixes the starting state first (seed, store values, clock, ads, scene choice), then
 * starts recording if wanted, then loads the first scene. Each frame() goes through the ad network
 * and then the engine, whose beginFrame hook calls back into sampleInput(). A recording saves the
 * same starting values that a replay feeds back into boot(), so the state hashes at the end of
 * both runs can be compared.
 */
#include "app/game_app.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/audio/audio.h"
#include "platform/math/math.h"
#include "platform/object/state_hash.h"
#include "platform/object/statics.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/services/analytics.h"
#include "platform/services/log.h"
#include "platform/services/system.h"
#include "platform/store/data_dir.h"

namespace zv {

GameApp::GameApp() = default;

GameApp::~GameApp() {
    // The callback is static and captures this, so it must not outlive the object.
    BindingCapture::onComplete = nullptr;
    // Game objects go first, while the store, the scenes and the ad network still exist for
    // whatever they do on destruction. The engine is null when loadReplay() failed.
    if (engine_) engine_->destroyEverything();
    if (ads_) setAdNetwork(nullptr);  // after the ads manager is gone: its handlers point into it
    scenes_.reset();
    // Saved after the objects are gone, so values they store while being destroyed are included.
    if (store_) store_->save();
    // Reset by hand because members are destroyed in reverse order of declaration: store_ would go
    // before engine_, which was given a raw pointer to it.
    engine_.reset();
}

// Stops at the first failure, leaving later members null, which the destructor allows for.
// loadReplay() has to run before the seed, ads, date or scene is used, because it overwrites them
// in opts_.
bool GameApp::boot(const AppOptions& o, std::string& err) {
    opts_ = o;
    if (opts_.contentDir.empty()) {
        const char* env = std::getenv("ZORVANTA_CONTENT");
        // A variable that is set but empty counts as unset.
        opts_.contentDir = env && *env ? env : ZV_CONTENT_DIR;
    }
    if (opts_.dataDir.empty()) opts_.dataDir = defaultDataDir();
    if (!opts_.replay.empty() && !loadReplay(err)) return false;
    Random::seed(opts_.seed);

    engine_ = std::make_unique<Engine>();
    installPhysics(*engine_);
    if (replayInput_) {
        // A replay starts from its own saved progress and leaves the player's files alone.
        store_ = makeMemoryStore();
        for (const ReplayStoreValue& v : replay_.header.store) {
            if (v.kind == StoreEntry::Int) store_->setInt(v.key, v.i);
            if (v.kind == StoreEntry::Float) store_->setFloat(v.key, v.f);
            if (v.kind == StoreEntry::Text) store_->setString(v.key, v.s);
        }
        Analytics::setFile("");
    } else {
        // From here the store opens, creates or mends its file: a run killed before "boot: saved" must
        // still leave every save of earlier runs whole.
        log("boot: opening saved progress");
        std::string dirError;  // the store says so, and plays from memory
        makeDataDir(opts_.dataDir, dirError);
        store_ = openSqliteStore(opts_.dataDir + "/progress.db");
        Analytics::setFile(opts_.dataDir + "/analytics.jsonl");
    }
    engine_->setStore(store_.get());
    // Applied over the saved values and before recording starts, so the recording's copy of the
    // store includes them. A replay has none, since parseArgs() refuses --pref with --replay.
    for (const PrefValue& p : opts_.prefs)
        applyPref(*store_, p);
    if (!opts_.prefs.empty()) {
        store_->save();
        // Written once the commit has returned (a failed one said so on a "store:" line just before).
        log("boot: saved " + std::to_string(opts_.prefs.size()) + " --pref values");
    }
    loadPlayerSettings();  // keys, tilt and text as the player set them

    if (!opts_.inputFile.empty()) {
        std::string text;
        if (!readTextFile(opts_.inputFile, text)) {
            err = opts_.inputFile + ": cannot read the input script";
            return false;
        }
        script_ = std::make_unique<ScriptInput>();
        if (!script_->parse(text, opts_.inputFile, err)) return false;
        // The recorder is made later in boot(), or not at all, so it is tested at each click and
        // not here.
        script_->onClick = [this](const std::string& path) {
            if (recorder_) recorder_->clicked(path);
        };
    }
    engine_->hooks().beginFrame = [this] { sampleInput(); };
    Input::requestDriver({opts_.autopilot, opts_.headless});

    AdFill fill = AdFill::Fill;
    adFillFromName(opts_.ads, fill);
    auto net = std::make_unique<SimulatedAdNetwork>(fill, SimulatedAdNetwork::Timing{}, opts_.seed);
    // Taken before the move, which leaves net empty. The pointer stays good until the destructor
    // clears the ad-network slot.
    ads_ = net.get();
    setAdNetwork(std::move(net));

    // The request is global to the process; one left set would end the headless loop before its
    // first frame.
    clearQuitRequest();
    if (!opts_.date.empty()) {
        DateTime d;
        parseDateTime(opts_.date, d);  // checked with the flags
        Clock::set(d, 0);
    }
    if (!loadLinks(opts_.contentDir, err)) return false;
    BuildList list;
    if (!list.load(opts_.contentDir, err)) return false;
    scenes_ = std::make_unique<SceneManager>(*engine_, std::move(list), opts_.contentDir);
    const SceneEntry* first = nullptr;
    if (opts_.scene.empty()) {
        first = scenes_->buildList().byIndex(scenes_->buildList().bootIndex());
    } else {
        // A name wins over a number: for "2", a scene found by that name is used, and build index
        // 2 is tried only when there is none.
        first = scenes_->buildList().byName(opts_.scene);
        int idx;
        if (!first && parseIndex(opts_.scene, idx)) first = scenes_->buildList().byIndex(idx);
    }
    if (!first) {
        err = "--scene: unknown scene '" + opts_.scene + "' (scenes:";
        for (auto& s : scenes_->buildList().scenes())
            err += " " + s.name;
        err += ")";
        return false;
    }
    for (auto& w : opts_.watches)
        watches_.push_back({w, "", false});
    bool windowRecords = !opts_.headless && opts_.recordWindow && opts_.screenshot.empty() && !replayInput_;
    // Recording has to start before the first scene loads, so that the header holds the store as
    // it was before any scene code changed it. A failure is fatal only when --record asked for the
    // file.
    if ((!opts_.record.empty() || windowRecords) && !startRecording(err)) {
        if (!opts_.record.empty()) return false;
        log("replay: " + err + "; this run is not recorded");  // the player still plays
    }
    return scenes_->loadNow(*first, err);
}

// Rejects a replay this build cannot reproduce, then copies its starting values into opts_ so that
// boot() treats them like flags. Another build or other content sets exit code 3; an unreadable
// file or a bad clock leaves it at 1.
bool GameApp::loadReplay(std::string& err) {
    if (!readReplay(opts_.replay, replay_, err)) return false;
    const ReplayHeader& h = replay_.header;
    DateTime clock;
    if (!parseDateTime(h.clock, clock)) {
        err = opts_.replay + ": header: clock '" + h.clock + "' is not a date and time";
        return false;
    }
    if (h.version != buildVersion()) {
        err = opts_.replay + ": recorded by build " + h.version + ", this is build " + buildVersion() +
              "; a replay plays back only on the build that recorded it";
        bootExitCode_ = kExitOtherBuild;
        return false;
    }
    if (h.content != contentDigest(opts_.contentDir)) {
        err = opts_.replay + ": recorded on other content than " + opts_.contentDir +
              "; a replay plays back only on the content it was recorded on";
        bootExitCode_ = kExitOtherBuild;
        return false;
    }
    opts_.seed = h.seed;
    opts_.scene = h.scene;
    opts_.ads = h.ads;
    opts_.date = h.clock;
    replayInput_ = std::make_unique<ReplayInput>(replay_);
    return true;
}

bool GameApp::startRecording(std::string& err) {
    std::string path = opts_.record;
    if (opts_.date.empty()) Clock::set(Clock::now(), 0);  // from here the clock runs on the game's time
    DateTime now = Clock::now();
    char stamp[32];
    // Gives for example 2024-05-01T09:07:03. loadReplay() reads it back with parseDateTime(), so
    // the format must stay one that function accepts.
    std::snprintf(stamp, sizeof stamp, "%sT%02d:%02d:%02d", now.isoDate().c_str(), now.hour, now.minute,
                  now.second);
    std::string dir;
    if (path.empty()) {
        dir = opts_.dataDir + "/replays";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        // Runs started within the same second share a stamp; the serial number tells their files
        // apart.
        for (int serial = 0; serial < 100; ++serial) {
            path = dir + "/" + replayFileName(stamp, serial);
            if (!std::filesystem::exists(path, ec)) break;
        }
    }
    ReplayHeader h;
    h.version = buildVersion();
    h.content = contentDigest(opts_.contentDir);
    h.seed = opts_.seed;
    // May be empty, in which case the replay falls back to the build list's boot scene just as
    // this run does.
    h.scene = opts_.scene;
    h.clock = stamp;
    h.ads = opts_.ads;
    // Copies every field whatever the kind; boot() reads back only the one that the kind selects.
    store_->forEach([&](const StoreEntry& e) {
        ReplayStoreValue v;
        v.key = std::string(e.key);
        v.kind = e.kind;
        v.i = e.i;
        v.f = e.f;
        v.s = std::string(e.s);
        h.store.push_back(std::move(v));
    });
    if (!writer_.open(path, h, err)) return false;
    recorder_ = std::make_unique<ReplayRecorder>(writer_);
    BindingCapture::onComplete = [this](Control c, BindingSlot slot, int key, PadInput pad) {
        if (recorder_) recorder_->captured({c, slot, key, pad});
    };
    // dir is set only for automatic names, so the folder of a --record file is never pruned.
    if (!dir.empty()) pruneReplays(dir, kKeptReplays);
    return true;
}

// Needs the engine still in its final state, because the closing hash is taken from it. Without a
// recorder it does nothing, so calling it again has no effect.
void GameApp::finishRecording() {
    if (!recorder_) return;
    BindingCapture::onComplete = nullptr;
    recorder_->endFrame();
    writer_.close(stateHash());
    char b[64];
    std::snprintf(b, sizeof b, " (%llu frames, hash %016llx)",
                  static_cast<unsigned long long>(writer_.frames()),
                  static_cast<unsigned long long>(stateHash()));
    log("replay: recorded " + writer_.path() + b);
    recorder_.reset();
}

// A recording without an end record has no hash to compare with and counts as success; only a
// differing hash gives exit code 4.
int GameApp::finishReplay() {
    uint64_t now = stateHash();
    char b[160];
    if (!replay_.ended) {
        std::snprintf(b, sizeof b,
                      " has no end record (the recorded run did not end cleanly); played its %zu frames",
                      replay_.frames.size());
        log("replay: " + opts_.replay + b);
        return 0;
    }
    if (now == replay_.finalHash) {
        std::snprintf(b, sizeof b, ": %zu frames, the final state matches the recording (hash %016llx)",
                      replay_.frames.size(), static_cast<unsigned long long>(now));
        log("replay: " + opts_.replay + b);
        return 0;
    }
    std::snprintf(b, sizeof b,
                  ": %zu frames, the final state differs from the recording (recorded %016llx, now %016llx)",
                  replay_.frames.size(), static_cast<unsigned long long>(replay_.finalHash),
                  static_cast<unsigned long long>(now));
    log("replay: " + opts_.replay + b);
    return kExitReplayDiffers;
}

// Called between frames: runHeadless() closes the ad before the frame whose record carries
// adClosed, so the engine can step again in that frame.
void GameApp::closeAd() {
    if (!ads_) return;
    ads_->closeShowing();
    if (recorder_) recorder_->adClosed();
}

void GameApp::sampleInput() {
    Input::beginFrame();
    double t = engine_->time().unscaledTime;  // scripts run on real time: a paused game still gets input
    if (replayInput_) {
        replayInput_->sample(Input::state(), t);  // the recorded input only: live keys would change the run
        return;
    }
    if (script_) script_->sample(Input::state(), t);
    if (live_) live_->sample(Input::state(), t);
    // Taken after the script and the live source have both written to the state, so the file holds
    // their combined input and a replay needs neither.
    if (recorder_) recorder_->sampled(Input::state());
}

// Every call makes one recorded frame, including those an ad covers, so both exits must end what
// beginFrame() began. A replay then ticks the ad network by the same steps and the ad covers the
// same frames.
void GameApp::frame(double dt) {
    if (recorder_) recorder_->beginFrame(dt);
    if (ads_) {
        ads_->tick(dt);
        // A full-screen ad covers the game, which stands still meanwhile, as an app does on a phone.
        if (ads_->showing() != SimulatedAdNetwork::Showing::Nothing) {
            if (recorder_) recorder_->endFrame();
            return;
        }
    }
    engine_->frame(dt);
    if (recorder_) recorder_->endFrame();
    if (!watches_.empty()) reportWatches();
}

std::string GameApp::summary() const {
    char b[256];
    std::snprintf(b, sizeof b, "headless: %llu frames, %.3f s of game time, scene '%s', time scale %g",
                  static_cast<unsigned long long>(engine_->time().frameCount), engine_->time().time,
                  scenes_->activeName().c_str(), engine_->time().timeScale);
    std::string s = b;
    for (const ReportInfo* r : Statics::reports())
        s += ", " + r->label + " " + r->value();
    return s;
}

uint64_t GameApp::stateHash() const {
    return worldStateHash(*engine_);
}

int runHeadless(GameApp& app) {
    const AppOptions& o = app.options();
    if (ReplayInput* replay = app.replay()) {
        while (!replay->done() && !quitRequested()) {
            const ReplayFrame& f = replay->next();
            if (f.adClosed) app.closeAd();
            app.frame(f.dt);
            if (app.error()) {
                std::fprintf(stderr, "zorvanta: %s\n", app.error()->c_str());
                return 1;
            }
        }
        log(app.summary());
        char b[40];
        std::snprintf(b, sizeof b, "hash %016llx", static_cast<unsigned long long>(app.stateHash()));
        log(b);
        return app.finishReplay();
    }
    // Rounds because the division can land just below a whole number: 0.3 / 0.1 gives
    // 2.9999999999999996, which truncation would turn into 2 frames. The defaults give 10 / (1/60)
    // = 600.
    long long frames = std::llround(o.seconds / o.dt);
    for (long long i = 0; i < frames && !quitRequested(); ++i) {
        app.frame(o.dt);
        if (app.error()) {
            std::fprintf(stderr, "zorvanta: %s\n", app.error()->c_str());
            return 1;
        }
    }
    app.finishRecording();
    log(app.summary());
    if (o.hash) {
        char b[40];
        std::snprintf(b, sizeof b, "hash %016llx", static_cast<unsigned long long>(app.stateHash()));
        log(b);
    }
    return 0;
}

}  // namespace zv
