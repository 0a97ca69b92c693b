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
    if (engine_) engine_->destroyEverything();
    if (ads_) setAdNetwork(nullptr);  // after the ads manager is gone: its handlers point into it
    scenes_.reset();
    if (store_) store_->save();
    engine_.reset();
}

bool GameApp::boot(const AppOptions& o, std::string& err) {
    opts_ = o;
    if (opts_.contentDir.empty()) {
        const char* env = std::getenv("ZORVANTA_CONTENT");
        opts_.contentDir = env && *env ? env : ZV_CONTENT_DIR;
    }
    if (opts_.dataDir.empty()) opts_.dataDir = defaultDataDir();
    Random::seed(opts_.seed);

    engine_ = std::make_unique<Engine>();
    installPhysics(*engine_);
    std::string dirError;  // the store says so, and plays from memory
    makeDataDir(opts_.dataDir, dirError);
    store_ = openSqliteStore(opts_.dataDir + "/progress.db");
    engine_->setStore(store_.get());
    Analytics::setFile(opts_.dataDir + "/analytics.jsonl");
    for (const PrefValue& p : opts_.prefs)
        applyPref(*store_, p);
    if (!opts_.prefs.empty()) store_->save();

    if (!opts_.inputFile.empty()) {
        std::string text;
        if (!readTextFile(opts_.inputFile, text)) {
            err = opts_.inputFile + ": cannot read the input script";
            return false;
        }
        script_ = std::make_unique<ScriptInput>();
        if (!script_->parse(text, opts_.inputFile, err)) return false;
    }
    engine_->hooks().beginFrame = [this] { sampleInput(); };
    Input::requestDriver({opts_.autopilot, opts_.headless});

    AdFill fill = AdFill::Fill;
    adFillFromName(opts_.ads, fill);
    auto net = std::make_unique<SimulatedAdNetwork>(fill, SimulatedAdNetwork::Timing{}, opts_.seed);
    ads_ = net.get();
    setAdNetwork(std::move(net));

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
    return scenes_->loadNow(*first, err);
}

void GameApp::sampleInput() {
    Input::beginFrame();
    double t = engine_->time().unscaledTime;  // scripts run on real time: a paused game still gets input
    if (script_) script_->sample(Input::state(), t);
    if (live_) live_->sample(Input::state(), t);
}

void GameApp::frame(double dt) {
    if (ads_) {
        ads_->tick(dt);
        // A full-screen ad covers the game, which stands still meanwhile, as an app does on a phone.
        if (ads_->showing() != SimulatedAdNetwork::Showing::Nothing) return;
    }
    engine_->frame(dt);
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
    long long frames = std::llround(o.seconds / o.dt);
    for (long long i = 0; i < frames && !quitRequested(); ++i) {
        app.frame(o.dt);
        if (app.error()) {
            std::fprintf(stderr, "zorvanta: %s\n", app.error()->c_str());
            return 1;
        }
    }
    log(app.summary());
    if (o.hash) {
        char b[40];
        std::snprintf(b, sizeof b, "hash %016llx", static_cast<unsigned long long>(app.stateHash()));
        log(b);
    }
    return 0;
}

}  // namespace zv
