/*
 * Decides which scene files may be loaded and carries out the switch between scenes. BuildList
 * parses the build list and accepts only file paths that stay inside the content folder.
 * SceneManager holds pointers to its entries: loadScene stores one as pending, and
 * applyPendingLoad reads the file, removes the old objects and builds the new ones through
 * loadSceneText. Failures are logged, and the manager keeps an error already stored instead of
 * replacing it with a later one.
 */
#include <algorithm>
#include <cassert>

#include "platform/object/engine_internals.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/value.h"
#include "platform/services/log.h"

namespace zv {

// ---- build list ----

namespace {
// A relative path that stays inside the content folder: no root, no "..", no empty or "." step, no
// backslash or control character.
bool staysInside(std::string_view path) {
    if (path.empty() || path[0] == '/') return false;
    // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 names, would be
    // negative and be taken for control characters.
    for (char c : path)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    size_t from = 0;
    // The bound is inclusive so that a trailing slash is caught: for "a/" the second round starts
    // at 2, the size, and finds an empty step. For "a/b" from ends at 4, past the size of 3.
    while (from <= path.size()) {
        size_t slash = std::min(path.find('/', from), path.size());
        std::string_view step = path.substr(from, slash - from);
        if (step.empty() || step == "." || step == "..") return false;
        from = slash + 1;
    }
    return true;
}
}  // namespace

// Maps a plain prefab name to its file, "Door" to "prefabs/Door.json". The file argument is
// written only when the name is accepted.
bool prefabFile(std::string_view name, std::string& file) {
    if (name.empty() || name.find('/') != std::string_view::npos || !staysInside(name)) return false;
    file = "prefabs/" + std::string(name) + ".json";
    return true;
}

bool BuildList::load(const std::string& contentDir, std::string& err) {
    std::string file = contentDir + "/build.json", text;
    if (!readTextFile(file, text)) {
        err = file + ": cannot read the build list";
        return false;
    }
    return parse(text, file, err);
}

// Works on text already in memory; the file argument is used only as a prefix for messages. An
// entry that breaks a rule rejects the whole list.
bool BuildList::parse(const std::string& text, const std::string& file, std::string& err) {
    Value doc;
    if (!parseJson(text, file, doc, err)) return false;
    const Value* list = doc.kind == Value::Map ? doc.member("scenes") : nullptr;
    if (!list || list->kind != Value::Array || list->arr.empty()) {
        err = file + ": expected \"scenes\": [ {\"name\": ..., \"file\": ...}, ... ]";
        return false;
    }
    scenes_.clear();
    for (size_t i = 0; i < list->arr.size(); ++i) {
        const Value& s = list->arr[i];
        std::string where = file + ": scenes[" + std::to_string(i) + "]";
        const Value* n = s.kind == Value::Map ? s.member("name") : nullptr;
        const Value* f = s.kind == Value::Map ? s.member("file") : nullptr;
        if (!n || n->kind != Value::String || !f || f->kind != Value::String) {
            err = where + ": needs \"name\" and \"file\" strings";
            return false;
        }
        // Checked while parsing because loadNow later appends this path to the content folder
        // without testing it again.
        if (!staysInside(f->str)) {
            err = where + ": \"file\" must be a path inside the content folder, got '" + f->str + "'";
            return false;
        }
        SceneEntry e{static_cast<int>(i), n->str, f->str, {}};
        if (const Value* a = s.member("aliases")) {
            if (a->kind != Value::Array) {
                err = where + ": \"aliases\" must be an array of strings";
                return false;
            }
            for (auto& x : a->arr) {
                if (x.kind != Value::String) {
                    err = where + ": \"aliases\" must be an array of strings";
                    return false;
                }
                e.aliases.push_back(x.str);
            }
        }
        // An alias of an earlier scene counts as taken as well, since byName searches both.
        if (byName(e.name)) {
            err = where + ": the name '" + e.name + "' is used twice";
            return false;
        }
        scenes_.push_back(std::move(e));
    }
    boot_ = 0;
    if (const Value* b = doc.member("boot")) {
        const SceneEntry* e = b->kind == Value::String ? byName(b->str) : nullptr;
        if (!e) {
            err = file + ": \"boot\" names no scene of the list";
            return false;
        }
        // Stores the index rather than the pointer, so the value does not depend on where the
        // entry lies in memory.
        boot_ = e->index;
    }
    return true;
}

const SceneEntry* BuildList::byName(std::string_view n) const {
    for (auto& s : scenes_) {
        if (s.name == n) return &s;
        for (auto& a : s.aliases)
            if (a == n) return &s;
    }
    return nullptr;
}

const SceneEntry* BuildList::byIndex(int index) const {
    for (auto& s : scenes_)
        if (s.index == index) return &s;
    return nullptr;
}

// ---- scene manager ----

namespace {
SceneManager* g_scenes = nullptr;
}

// The list is moved in, and active_ and pending_ later point at its entries, so list_ must not
// change while they are set.
SceneManager::SceneManager(Engine& engine, BuildList list, std::string contentDir)
    : engine_(engine), list_(std::move(list)), contentDir_(std::move(contentDir)) {
    g_scenes = this;
    EngineInternals::setScenes(engine_, this);
}

SceneManager::~SceneManager() {
    if (g_scenes == this) g_scenes = nullptr;
    // Detaches only if the engine still refers to this manager, leaving a replacement in place.
    if (engine_.scenes() == this) EngineInternals::setScenes(engine_, nullptr);
}

SceneManager& SceneManager::current() {
    // Callers must make sure a manager exists. The check disappears when NDEBUG is defined.
    assert(g_scenes && "no scene manager exists");
    return *g_scenes;
}

const std::string& SceneManager::activeName() const {
    static const std::string none;
    return active_ ? active_->name : none;
}

void SceneManager::loadScene(int buildIndex) {
    const SceneEntry* e = list_.byIndex(buildIndex);
    if (!e) {
        // Keeps the first error, as later ones are often consequences of it; the log receives each
        // one.
        if (!error_)
            error_ = "load of scene index " + std::to_string(buildIndex) + ": no scene with that build index";
        log("scene: no scene with build index " + std::to_string(buildIndex));
        return;
    }
    pending_ = e;
}

void SceneManager::loadScene(std::string_view name) {
    const SceneEntry* e = list_.byName(name);
    if (!e) {
        if (!error_) error_ = "load of scene '" + std::string(name) + "': unknown scene";
        log("scene: unknown scene '" + std::string(name) + "'");
        return;
    }
    pending_ = e;
}

bool SceneManager::loadNow(const SceneEntry& e, std::string& err) {
    std::string text;
    std::string label = e.file;
    if (!readTextFile(contentDir_ + "/" + e.file, text)) {
        err = label + ": cannot read scene '" + e.name + "'";
        return false;
    }
    // The text is already in memory at this point, so an unreadable file cannot cost the player
    // the current scene. Objects marked persistent are kept across the switch.
    EngineInternals::destroyAllNonPersistent(engine_);
    TimeState& t = engine_.time();
    t.levelLoadTime = t.time;
    t.levelJustLoaded = true;
    active_ = &e;
    std::vector<Object*> roots;
    if (!loadSceneText(text, label, contentDir_, roots, err)) return false;
    log("scene: loaded '" + e.name + "' (build index " + std::to_string(e.index) + ")");
    return true;
}

void SceneManager::applyPendingLoad() {
    if (!pending_) return;
    const SceneEntry* e = pending_;
    // Taking the request out first also means that a failed load is not tried again on the next
    // call.
    pending_ = nullptr;
    std::string err;
    if (!loadNow(*e, err)) {
        log(err);
        if (!error_) error_ = err;
    }
}

Object* SceneManager::instantiatePrefab(std::string_view name, std::string& err) {
    std::string file, text;
    // Rejects the name before any file access, so the name cannot lead to a path outside the
    // prefab folder.
    if (!prefabFile(name, file)) {
        err = "'" + std::string(name) + "': a prefab name is a plain name, without '/' or '\\'";
        return nullptr;
    }
    if (!readTextFile(contentDir_ + "/" + file, text)) {
        err = file + ": unknown prefab";
        return nullptr;
    }
    std::vector<Object*> roots;
    if (!loadSceneText(text, file, contentDir_, roots, err)) return nullptr;
    return roots.empty() ? nullptr : roots[0];
}

}  // namespace zv
