#include "app/game_app.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "gameplay/My_Constants.h"
#include "gameplay/PlayerChecks.h"
#include "gameplay/UI_Controller.h"
#include "platform/audio/audio.h"
#include "platform/math/math.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/services/analytics.h"
#include "platform/services/log.h"
#include "platform/store/data_dir.h"

namespace zv {

const char* usage() {
    return "usage: zorvanta [options]\n"
           "  (no options)            open the game window on the boot scene\n"
           "  --headless              run without a window at a fixed frame time and print the log\n"
           "  --scene NAME            start in this scene (name, alias or build index)\n"
           "  --seconds S             headless: run S seconds of frames (default 10)\n"
           "  --dt X                  headless: frame time in seconds (default 1/60)\n"
           "  --seed N                seed of the random generator (default 1)\n"
           "  --data-dir D            where saved progress lives (default $XDG_DATA_HOME/zorvanta)\n"
           "  --input FILE            scripted input: lines of '<seconds> press|release|tilt|click <arg>'\n"
           "  --pref KEY=VALUE        store a saved-progress key before the first scene (int, float or "
           "text)\n"
           "  --watch WHAT            log changes of 'key:NAME', an object's active flag 'Path/To/Object',\n"
           "                          or a field 'Path/To/Object:Component.field'\n"
           "  --ads fill|none|flaky   behaviour of the simulated ad network (default fill)\n"
           "  --window WxH            window size (default 1280x720)\n"
           "  --fullscreen            start in fullscreen (F11 toggles)\n"
           "  --screenshot FILE       write a PNG of frame --frames N, then exit\n"
           "  --frames N              frames to run before the screenshot (default 60)\n"
           "  --help                  this text\n";
}

std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/zorvanta";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/zorvanta";
    return "./zorvanta-data";
}

namespace {
bool parseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == 0 && errno == 0 && std::isfinite(out);
}
bool parseInt(const std::string& s, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && *end == 0 && errno == 0;
}
}  // namespace

bool parseArgs(int argc, char** argv, AppOptions& o, std::string& err) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                err = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            if (!parseDouble(v, o.seconds) || o.seconds < 0 || o.seconds > 86400) {
                err = "--seconds: expected a number of seconds from 0 to 86400, got '" + v + "'";
                return false;
            }
            o.secondsGiven = true;
        } else if (a == "--dt") {
            if (!value(v)) return false;
            if (!parseDouble(v, o.dt) || o.dt <= 0 || o.dt > 1) {
                err = "--dt: expected a frame time above 0 and at most 1 second, got '" + v + "'";
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            long long s;
            if (!parseInt(v, s) || s < 0) {
                err = "--seed: expected a non-negative integer, got '" + v + "'";
                return false;
            }
            o.seed = static_cast<uint64_t>(s);
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
            if (o.dataDir.empty()) {
                err = "--data-dir: expected a directory";
                return false;
            }
        } else if (a == "--input") {
            if (!value(o.inputFile)) return false;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--pref") {
            if (!value(v)) return false;
            auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                err = "--pref: expected KEY=VALUE, got '" + v + "'";
                return false;
            }
            o.prefs.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--watch") {
            if (!value(v)) return false;
            o.watches.push_back(v);
        } else if (a == "--ads") {
            if (!value(o.ads)) return false;
            if (o.ads != "fill" && o.ads != "none" && o.ads != "flaky") {
                err = "--ads: expected fill, none or flaky, got '" + o.ads + "'";
                return false;
            }
        } else if (a == "--window") {
            if (!value(v)) return false;
            auto x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) ||
                w < 320 || h < 240 || w > 8192 || h > 8192) {
                err = "--window: expected WxH between 320x240 and 8192x8192, got '" + v + "'";
                return false;
            }
            o.windowW = static_cast<int>(w);
            o.windowH = static_cast<int>(h);
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            long long n;
            if (!parseInt(v, n) || n < 1 || n > 1000000) {
                err = "--frames: expected a frame count from 1 to 1000000, got '" + v + "'";
                return false;
            }
            o.frames = static_cast<int>(n);
        } else {
            err = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    return true;
}

GameApp::GameApp() = default;

GameApp::~GameApp() {
    if (engine_) engine_->destroyEverything();
    if (ads_) setAdNetwork(nullptr);  // after the ads manager is gone: its handlers point into it
    scenes_.reset();
    if (store_) store_->save();
    engine_.reset();
}

namespace {
void applyPref(Store& s, const std::string& key, const std::string& v) {
    long long i;
    double d;
    if (parseInt(v, i) && i >= INT32_MIN && i <= INT32_MAX)
        s.setInt(key, static_cast<int>(i));
    else if (parseDouble(v, d))
        s.setFloat(key, static_cast<float>(d));
    else
        s.setString(key, v);
}
}  // namespace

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
    for (auto& [k, v] : opts_.prefs)
        applyPref(*store_, k, v);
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

    AdFill fill = AdFill::Fill;
    adFillFromName(opts_.ads, fill);
    auto net = std::make_unique<SimulatedAdNetwork>(fill, SimulatedAdNetwork::Timing{}, opts_.seed);
    ads_ = net.get();
    setAdNetwork(std::move(net));

    BuildList list;
    if (!list.load(opts_.contentDir, err)) return false;
    scenes_ = std::make_unique<SceneManager>(*engine_, std::move(list), opts_.contentDir);
    const SceneEntry* first = nullptr;
    if (opts_.scene.empty()) {
        first = scenes_->buildList().byIndex(scenes_->buildList().bootIndex());
    } else {
        first = scenes_->buildList().byName(opts_.scene);
        long long idx;
        if (!first && parseInt(opts_.scene, idx)) first = scenes_->buildList().byIndex(static_cast<int>(idx));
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

void GameApp::reportWatches() {
    for (auto& w : watches_) {
        std::string now;
        if (w.what.rfind("key:", 0) == 0) {
            std::string k = w.what.substr(4);
            now = store_->hasKey(k) ? std::to_string(store_->getInt(k)) : "(missing)";
            if (store_->hasKey(k) && store_->getInt(k) == 0 && store_->getFloat(k) != 0)
                now = std::to_string(store_->getFloat(k));
        } else {
            auto colon = w.what.find(':');
            if (!w.target) w.target = findByPath(w.what.substr(0, colon));
            Object* o = w.target.get();
            if (!o) {
                now = "(missing)";
            } else if (colon == std::string::npos) {
                now = o->activeInHierarchy() ? "active" : "inactive";
            } else {
                std::string rest = w.what.substr(colon + 1);
                auto dot = rest.find('.');
                const ComponentType* t = Registry::instance().byName(rest.substr(0, dot));
                const FieldInfo* f = t && dot != std::string::npos ? t->field(rest.substr(dot + 1)) : nullptr;
                now = "(no such field)";
                if (f && f->print)
                    for (auto& c : o->components())
                        if (c->type() == t) now = f->print(*c);
            }
        }
        if (!w.seen || now != w.last) {
            char ts[64];
            std::snprintf(ts, sizeof ts, "t=%.3f frame %llu: ", engine_->time().time,
                          static_cast<unsigned long long>(engine_->time().frameCount));
            log(std::string(ts) + w.what + " = " + now);
            w.last = now;
            w.seen = true;
        }
    }
}

std::string GameApp::summary() const {
    char b[320];
    std::snprintf(
        b, sizeof b,
        "headless: %llu frames, %.3f s of game time, scene '%s', time scale %g, paused %s, distance %.1f, "
        "near misses %d, coins %d",
        static_cast<unsigned long long>(engine_->time().frameCount), engine_->time().time,
        scenes_->activeName().c_str(), engine_->time().timeScale, UI_Controller::GamePaused ? "yes" : "no",
        PlayerChecks::Distance_traveled, PlayerChecks::NearMissStatic, My_Constants::coins);
    return b;
}

int runHeadless(GameApp& app) {
    const AppOptions& o = app.options();
    long long frames = std::llround(o.seconds / o.dt);
    for (long long i = 0; i < frames; ++i) {
        app.frame(o.dt);
        if (app.error()) {
            std::fprintf(stderr, "zorvanta: %s\n", app.error()->c_str());
            return 1;
        }
    }
    log(app.summary());
    return 0;
}

}  // namespace zv
