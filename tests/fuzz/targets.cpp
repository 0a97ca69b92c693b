#include "fuzz/targets.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/input/input.h"
#include "platform/input/replay.h"
#include "platform/object/engine.h"
#include "platform/object/statics.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/log.h"
#include "platform/store/store.h"

namespace zv::fuzz {

namespace {

// An invariant the game promises for any input; breaking it is a finding, like a crash.
void check(bool ok, const char* what, const std::string& detail = {}) {
    if (ok) return;
    std::fprintf(stderr, "fuzz: broken invariant: %s%s%s\n", what, detail.empty() ? "" : ": ",
                 detail.c_str());
    std::abort();
}

std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// An engine with physics and a memory store, as a test fixture has.
struct GameEngine {
    GameEngine() {
        installPhysics(engine);
        engine.setStore(store.get());
    }
    std::unique_ptr<Store> store = makeMemoryStore();
    Engine engine;
};

bool g_keepEngine = false;

// The engine one input runs in, emptied again afterwards: fresh for every input, or (keepOneEngine) the
// process's one engine. Either way each input starts as a fresh launch, with the statics reset.
class Stage {
  public:
    Stage() {
        Log::clear();
        Statics::resetAll();
        if (!g_keepEngine) own_ = std::make_unique<GameEngine>();
    }
    ~Stage() { engine().destroyEverything(); }
    Engine& engine() { return own_ ? own_->engine : kept().engine; }

  private:
    static GameEngine& kept() {
        static GameEngine* e = new GameEngine;  // never destroyed: it lives until the process exits
        return *e;
    }
    std::unique_ptr<GameEngine> own_;
};

// One folder per process for the progress file, emptied before every input and removed at exit.
const std::filesystem::path& scratchDir() {
    struct Scratch {
        Scratch() { std::filesystem::create_directories(path); }
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("zv-fuzz-progress-" + std::to_string(::getpid()));
    };
    static const Scratch dir;
    return dir.path;
}

}  // namespace

void keepOneEngine() {
    g_keepEngine = true;
}

void sceneFile(const uint8_t* data, size_t size) {
    Stage stage;
    std::vector<Object*> roots;
    std::string err;
    if (loadSceneText(text(data, size), "scenes/fuzz.json", ZV_CONTENT_DIR, roots, err)) return;
    check(err.find(".json") != std::string::npos, "a load error names its file", err);
    check(roots.empty() && stage.engine().objects().empty(), "a failed load leaves nothing behind", err);
}

void buildList(const uint8_t* data, size_t size) {
    BuildList list;
    std::string err;
    if (!list.parse(text(data, size), "build.json", err)) {
        check(err.rfind("build.json: ", 0) == 0, "a build list error names the file", err);
        return;
    }
    check(!list.scenes().empty(), "a build list has a scene");
    check(list.byIndex(list.bootIndex()) != nullptr, "the boot scene is on the list");
    for (const SceneEntry& e : list.scenes()) {
        std::string f = "/" + e.file + "/";
        check(e.file[0] != '/' && f.find("/../") == std::string::npos, "a scene file stays inside content/",
              e.file);
    }
}

void inputScript(const uint8_t* data, size_t size) {
    Log::clear();
    Engine engine;  // clicks look their buttons up in the engine's objects
    ScriptInput script;
    std::string err;
    if (!script.parse(text(data, size), "in.txt", err)) {
        check(err.rfind("in.txt:", 0) == 0, "a script error names the file and line", err);
        return;
    }
    InputState s;
    for (double t : {0.0, 0.5, 3.0, 60.0, 1e9, DBL_MAX}) {
        script.sample(s, t);
        check(std::isfinite(s.acceleration.x), "the tilt stays finite");
    }
    check(script.pending() == 0, "every action fires by the end of time");
}

void replayFile(const uint8_t* data, size_t size) {
    Log::clear();
    Statics::resetAll();
    Engine engine;  // script clicks look their buttons up in the engine's objects
    Replay r;
    std::string err;
    if (!parseReplay(text(data, size), "r.zvr", r, err)) {
        check(err.rfind("r.zvr: ", 0) == 0, "a replay error names the file", err);
        return;
    }
    // What was read is written again as the same replay.
    const std::string again = ReplayWriter::encode(r);
    Replay r2;
    check(parseReplay(again, "again.zvr", r2, err), "a replay written again reads back", err);
    check(r2.frames.size() == r.frames.size() && r2.ended == r.ended && r2.finalHash == r.finalHash,
          "a replay written again has the same frames and end");
    check(ReplayWriter::encode(r2) == again, "a replay written twice gives the same bytes");
    ReplayInput in(r);
    InputState s;
    for (size_t i = 0; i < 2000 && !in.done(); ++i) {
        const ReplayFrame& f = in.next();
        check(std::isfinite(f.dt) && f.dt >= 0, "a frame's step is a time");
        in.sample(s, 0);
        check(std::isfinite(s.acceleration.x) && std::isfinite(s.pointer.x), "the input stays finite");
    }
}

void progressFile(const uint8_t* data, size_t size) {
    Log::clear();
    Statics::resetAll();
    const auto& dir = scratchDir();
    for (auto& e : std::filesystem::directory_iterator(dir))
        std::filesystem::remove_all(e.path());
    const std::string path = (dir / "progress.db").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    {
        auto store = openSqliteStore(path);
        check(store != nullptr, "the store always opens");
        std::vector<std::string> keys;
        store->forEach([&](const StoreEntry& e) { keys.emplace_back(e.key); });
        for (auto& k : keys)
            check(store->hasKey(k), "every listed value is a key", k);
        store->setInt("Cash", 4321);
        store->setString("fuzzText", "kept");
        store->save();
        check(store->getInt("Cash") == 4321, "a write reads back at once");
    }
    // Whatever the file was, what the game saved on it is there at the next launch, unless the store said
    // that it could not save (a header that makes SQLite open the file read-only, say): in the log when a
    // save fails, to the player when the file opens read-only.
    bool toldCannotSave = Log::contains("store: could not save") || Log::contains("notice: ");
    auto again = openSqliteStore(path);
    bool kept = again->getInt("Cash") == 4321 && again->getString("fuzzText") == "kept";
    check(kept || toldCannotSave,
          "progress saved on a damaged file survives a reopen, or the store says not");
}

}  // namespace zv::fuzz
