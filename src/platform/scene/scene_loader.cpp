/*
 * Turns JSON text for scenes and prefabs into engine objects, and keeps the list of scenes that
 * can be loaded. Text becomes a Value tree, Builder creates dormant objects from it, and
 * references between objects wait in the LoadContext until the objects of that file exist. The
 * roots are brought to life only after the references are bound; on failure the created objects
 * are destroyed. SceneManager sits on top: loadScene merely notes a BuildList entry, and
 * applyPendingLoad later swaps the scenes.
 */
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/object/object.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/services/log.h"

namespace zv {

// Binary mode keeps the bytes as they are on disk, without newline translation. When the file
// cannot be opened, out is left untouched; an empty file succeeds with an empty out.
bool readTextFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

namespace {

// Copies the parsed JSON recursively into the engine's own Value, so the rest of the loader does
// not depend on the JSON library. A JSON null falls to the default case and yields a freshly
// constructed Value.
Value toValue(const nlohmann::json& j) {
    Value v;
    switch (j.type()) {
        case nlohmann::json::value_t::boolean:
            v.kind = Value::Bool;
            v.b = j.get<bool>();
            break;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            v.kind = Value::Number;
            // Integers and floats share one double, so whole numbers beyond 2^53 may be rounded
            // here.
            v.num = j.get<double>();
            break;
        case nlohmann::json::value_t::string:
            v.kind = Value::String;
            v.str = j.get<std::string>();
            break;
        case nlohmann::json::value_t::array:
            v.kind = Value::Array;
            for (auto& e : j)
                v.arr.push_back(toValue(e));
            break;
        case nlohmann::json::value_t::object:
            v.kind = Value::Map;
            // The library's default object type iterates in sorted key order, not file order. The
            // loops over Value::map below therefore see "active" before "name", and must not rely
            // on the order written in the file.
            for (auto it = j.begin(); it != j.end(); ++it)
                v.map.emplace_back(it.key(), toValue(it.value()));
            break;
        default:
            break;
    }
    return v;
}

// Assigns out only after parsing and conversion have both succeeded, so a syntax error leaves it
// as it was. The label only serves to name the source in err.
bool parseJson(const std::string& text, const std::string& label, Value& out, std::string& err) {
    try {
        out = toValue(nlohmann::json::parse(text));
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." -> keep from "at line".
        auto at = what.find("at line");
        err = label + ": not valid JSON (" + (at == std::string::npos ? what : what.substr(at)) + ")";
        return false;
    }
}

// Finds an object by a slash-separated path whose first step names a root. For
// "Canvas/Panel/Title" the slash is at 6, so "Canvas" is compared with the root names and
// "Panel/Title" is searched below the match.
Object* resolveIn(const std::vector<Object*>& roots, std::string_view path) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (Object* r : roots) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r;
        // A miss does not end the loop: a later root with the same name may still hold the rest of
        // the path.
        if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->object();
    }
    return nullptr;
}

// Binds the references collected while fields were read. It has to run after the whole file is
// built, because a reference may point to an object that comes later in it. The first failure
// stops the work, and the list is emptied only when every entry was bound.
bool resolveDeferred(LoadContext& ctx, const std::vector<Object*>& roots, std::string& err) {
    for (auto& d : ctx.deferred) {
        Object* o = resolveIn(roots, d.path);
        if (!o) {
            err = d.where + ": reference to '" + d.path + "' names no object";
            return false;
        }
        std::string e;
        if (!d.bind(o, e)) {
            err = d.where + ": reference to '" + d.path + "': " + e;
            return false;
        }
    }
    ctx.deferred.clear();
    return true;
}

// Builds the objects of one file. Each nested prefab gets a Builder of its own with a depth one
// higher, and hands its created list back to the outer one, so the outermost Builder can clean up
// after a failure at any level.
class Builder {
  public:
    Builder(std::string contentDir, int depth) : contentDir_(std::move(contentDir)), depth_(depth) {}

    std::vector<Object*> created;  // every object made, for clean-up on failure

    // Checks the top level of a scene or prefab document, then builds the entries of "objects" in
    // array order below parent, which is null for a scene. After a failure roots may hold the
    // objects finished so far; created is the complete record.
    bool buildFile(const Value& doc, LoadContext& ctx, Transform* parent, std::vector<Object*>& roots,
                   std::string& err) {
        if (doc.kind != Value::Map) {
            err = ctx.file + ": expected a JSON object at the top";
            return false;
        }
        const Value* objs = nullptr;
        for (auto& [k, v] : doc.map) {
            if (k == "objects")
                objs = &v;
            else if (k != "name" && k != "comment") {
                // Unknown keys are errors rather than being ignored, so a misspelt key is reported
                // instead of silently having no effect.
                err = ctx.file + ": unknown top-level key '" + k + "'";
                return false;
            }
        }
        if (!objs || objs->kind != Value::Array) {
            err = ctx.file + ": expected \"objects\": [ ... ]";
            return false;
        }
        for (size_t i = 0; i < objs->arr.size(); ++i) {
            // The empty parent path makes paths in messages start at this file's own root, even
            // when a prefab is built below an object of another file.
            Object* o = buildObject(objs->arr[i], parent, "", ctx, err);
            if (!o) return false;
            roots.push_back(o);
        }
        return true;
    }

  private:
    // Applies the keys that plain objects and prefab instances have in common. Only keys present
    // in desc change the object, so an instance keeps the prefab's value for the rest. Other keys
    // pass without an error here, because both callers check the key names themselves.
    bool readTransformKeys(const Value& desc, Object* o, LoadContext& ctx, std::string& err) {
        for (auto& [k, v] : desc.map) {
            std::string e;
            ctx.field = k;
            if (k == "name") {
                // A slash separates the steps of a path in resolveIn, so a name containing one
                // could not be found by reference.
                if (v.kind != Value::String || v.str.empty() || v.str.find('/') != std::string::npos) {
                    err = ctx.where() + ": expected a non-empty name without '/'";
                    return false;
                }
                o->setName(v.str);
            } else if (k == "tag") {
                if (v.kind != Value::String) {
                    err = ctx.where() + ": expected a string";
                    return false;
                }
                o->setTag(v.str);
            } else if (k == "layer") {
                int l = 0;
                // The message depends on which check failed: a codec failure reports its own text
                // in e, while a readable number such as 32 leaves e empty and gets the range
                // message.
                if (!FieldCodec<int>::read(v, l, ctx, e) || l < 0 || l > 31) {
                    err = ctx.where() + ": " + (e.empty() ? "layer must be 0 to 31" : e);
                    return false;
                }
                o->setLayer(l);
            } else if (k == "active") {
                bool a = true;
                if (!FieldCodec<bool>::read(v, a, ctx, e)) {
                    err = ctx.where() + ": " + e;
                    return false;
                }
                o->setActive(a);
            } else if (k == "position" || k == "rotation" || k == "scale") {
                Vec3 p;
                if (!FieldCodec<Vec3>::read(v, p, ctx, e)) {
                    err = ctx.where() + ": " + e;
                    return false;
                }
                if (k == "position") o->transform().setLocalPosition(p);
                // The file gives rotation as three Euler angles; the transform stores the
                // quaternion made from them.
                if (k == "rotation") o->transform().setLocalRotation(Quat::euler(p));
                if (k == "scale") o->transform().setLocalScale(p);
            }
        }
        // where() builds its text from the context, so a leftover key would be blamed for a later,
        // unrelated error.
        ctx.field.clear();
        return true;
    }

    // Adds components in list order and fills each one before the next is created. A failure
    // leaves the components added so far on the object, which goes away with it when the load is
    // discarded.
    bool readComponents(const Value& list, Object* o, LoadContext& ctx, std::string& err) {
        if (list.kind != Value::Array) {
            ctx.field = "components";
            err = ctx.where() + ": expected an array";
            return false;
        }
        for (size_t i = 0; i < list.arr.size(); ++i) {
            const Value& cs = list.arr[i];
            const Value* tn = cs.kind == Value::Map ? cs.member("type") : nullptr;
            if (!tn || tn->kind != Value::String) {
                ctx.field = "components[" + std::to_string(i) + "]";
                err = ctx.where() + ": expected {\"type\": \"ComponentName\", ...}";
                return false;
            }
            const ComponentType* type = Registry::instance().byName(tn->str);
            if (!type) {
                ctx.field.clear();
                err = ctx.where() + ": unknown component '" + tn->str + "'";
                return false;
            }
            // The type is handed over along with the new component because applyFields gets it
            // back through c->type() to look up fields by name.
            Component* c = o->addComponent(type->create(), type->phases, type);
            if (!applyFields(cs, c, ctx, err)) return false;
        }
        return true;
    }

    // Writes the given fields into an existing component. It serves both the "components" list,
    // right after creation, and prefab "overrides", where fields not mentioned keep the value the
    // prefab gave them.
    bool applyFields(const Value& cs, Component* c, LoadContext& ctx, std::string& err) {
        const ComponentType* type = c->type();
        ctx.component = type->name;
        for (auto& [k, v] : cs.map) {
            // In a "components" entry this key selects the component class and was already used by
            // readComponents, so it must not be looked up as a field.
            if (k == "type") continue;
            ctx.field = k;
            std::string e;
            // Handled before the field lookup because the flag is set through Component itself,
            // not through the type's registered fields.
            if (k == "enabled") {
                bool en = true;
                if (!FieldCodec<bool>::read(v, en, ctx, e)) {
                    err = ctx.where() + ": " + e;
                    return false;
                }
                c->setEnabled(en);
                continue;
            }
            const FieldInfo* f = type->field(k);
            if (!f) {
                err = ctx.where() + ": unknown field";
                return false;
            }
            if (!f->read(*c, v, ctx, e)) {
                err = ctx.where() + ": " + e;
                return false;
            }
        }
        ctx.component.clear();
        ctx.field.clear();
        return true;
    }

    // Builds one object and, depth first, everything below it. Returns null with err set on
    // failure; whatever was already made stays in created for the caller of the outermost Builder
    // to destroy.
    Object* buildObject(const Value& desc, Transform* parent, const std::string& parentPath, LoadContext& ctx,
                        std::string& err) {
        // The context is shared by the whole file, so labels left by the object handled before
        // must go before the first message is formed.
        ctx.component.clear();
        ctx.field.clear();
        if (desc.kind != Value::Map) {
            ctx.objectPath = parentPath;
            err = ctx.where() + ": expected an object description, got " + desc.kindName();
            return nullptr;
        }
        if (const Value* pf = desc.member("prefab"))
            return buildPrefabInstance(desc, *pf, parent, parentPath, ctx, err);

        const Value* nm = desc.member("name");
        std::string name = nm && nm->kind == Value::String ? nm->str : "";
        // Set before the checks so that their messages can name the object: parent path "Canvas"
        // and name "Panel" give "Canvas/Panel".
        ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
        static const char* kKeys[] = {"name",     "tag",   "layer",      "active",   "position",
                                      "rotation", "scale", "components", "children", "comment"};
        for (auto& [k, v] : desc.map) {
            bool ok = false;
            for (const char* a : kKeys)
                ok = ok || k == a;
            if (!ok) {
                ctx.field = k;
                err = ctx.where() + ": unknown key";
                return nullptr;
            }
        }
        // A missing name and one that is not a string both ended up as an empty string above, so
        // this one test covers them.
        if (name.empty()) {
            ctx.field = "name";
            err = ctx.where() + ": every object needs a name";
            return nullptr;
        }
        Object* o = Engine::current().createDormant(name);
        // Recorded before any step that can fail, otherwise discard would not know about the
        // object.
        created.push_back(o);
        // The parent is attached first, since the position, rotation and scale read next are local
        // to it.
        if (parent) o->transform().setParent(parent, false);
        if (!readTransformKeys(desc, o, ctx, err)) return nullptr;
        if (const Value* comps = desc.member("components"))
            if (!readComponents(*comps, o, ctx, err)) return nullptr;
        // A copy is needed: building a child overwrites ctx.objectPath, and the next sibling must
        // still get this object's path as its parent path.
        std::string myPath = ctx.objectPath;
        if (const Value* ch = desc.member("children")) {
            if (ch->kind != Value::Array) {
                ctx.field = "children";
                err = ctx.where() + ": expected an array";
                return nullptr;
            }
            for (auto& c : ch->arr)
                if (!buildObject(c, &o->transform(), myPath, ctx, err)) return nullptr;
        }
        return o;
    }

    // Builds the prefab file as a complete tree of its own, then applies the instance's keys and
    // overrides on top. This order lets the values of the instance win over those of the prefab.
    Object* buildPrefabInstance(const Value& desc, const Value& pf, Transform* parent,
                                const std::string& parentPath, LoadContext& ctx, std::string& err) {
        ctx.objectPath = parentPath;
        ctx.field = "prefab";
        if (pf.kind != Value::String || pf.str.empty()) {
            err = ctx.where() + ": expected a prefab name";
            return nullptr;
        }
        // A scene's Builder has depth 0 and each prefab adds one, so instances are accepted at
        // depths 0 to 8 and refused at 9. This ends the recursion of a prefab that contains
        // itself.
        if (depth_ > 8) {
            err = ctx.where() + ": prefabs nest too deeply (a prefab that contains itself?)";
            return nullptr;
        }
        std::string file = "prefabs/" + pf.str + ".json";
        std::string text;
        if (!readTextFile(contentDir_ + "/" + file, text)) {
            err = ctx.where() + ": unknown prefab '" + pf.str + "' (no " + file + ")";
            return nullptr;
        }
        Value doc;
        if (!parseJson(text, file, doc, err)) return nullptr;
        // A separate context makes errors name the prefab file and keeps its references apart from
        // those of the surrounding file.
        LoadContext pctx;
        pctx.file = file;
        pctx.contentDir = contentDir_;
        Builder inner(contentDir_, depth_ + 1);
        std::vector<Object*> roots;
        // References inside the prefab are bound against its own roots, and before the instance
        // can rename the root. Paths written in the prefab therefore use the root name given
        // there.
        bool ok = inner.buildFile(doc, pctx, parent, roots, err) && resolveDeferred(pctx, roots, err);
        // Must come before the check of ok, so that the objects of a half-built prefab are cleaned
        // up too.
        created.insert(created.end(), inner.created.begin(), inner.created.end());
        if (!ok) return nullptr;
        if (roots.size() != 1) {
            err = file + ": a prefab has exactly one root object";
            return nullptr;
        }
        Object* o = roots[0];
        const Value* nm = desc.member("name");
        // Without a name of its own the instance goes by the name of the prefab's root.
        std::string name = nm && nm->kind == Value::String ? nm->str : o->name();
        ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
        for (auto& [k, v] : desc.map) {
            // "components" and "children" are absent from this list: an instance can alter
            // components the prefab already has, but not add components or children.
            static const char* kKeys[] = {"prefab",   "name",     "tag",   "layer",     "active",
                                          "position", "rotation", "scale", "overrides", "comment"};
            bool known = false;
            for (const char* a : kKeys)
                known = known || k == a;
            if (!known) {
                ctx.field = k;
                err = ctx.where() + ": unknown key in a prefab instance";
                return nullptr;
            }
        }
        if (!readTransformKeys(desc, o, ctx, err)) return nullptr;
        if (const Value* ov = desc.member("overrides")) {
            // {"Child/Path" or "": {"ComponentType": {"field": value}}}
            if (ov->kind != Value::Map) {
                ctx.field = "overrides";
                err = ctx.where() + ": expected an object";
                return nullptr;
            }
            std::string base = ctx.objectPath;
            for (auto& [path, comps] : ov->map) {
                // An empty key addresses the prefab's root itself; other keys are paths below it
                // and do not include the root's name.
                Transform* t = path.empty() ? &o->transform() : o->transform().find(path);
                ctx.objectPath = path.empty() ? base : base + "/" + path;
                ctx.component.clear();
                ctx.field = "overrides";
                if (!t) {
                    err = ctx.where() + ": the prefab has no such object";
                    return nullptr;
                }
                if (comps.kind != Value::Map) {
                    err = ctx.where() + ": expected {\"ComponentType\": {fields}}";
                    return nullptr;
                }
                for (auto& [tn, fields] : comps.map) {
                    const ComponentType* type = Registry::instance().byName(tn);
                    Component* target = nullptr;
                    // The loop runs to the end, so among several components of the same type the
                    // last one is the target. An unregistered type name leaves target null and
                    // ends in the same error.
                    if (type)
                        for (auto& c : t->object().components())
                            if (c->type() == type) target = c.get();
                    if (!target) {
                        ctx.field.clear();
                        err = ctx.where() + ": no component '" + tn + "' to override";
                        return nullptr;
                    }
                    if (fields.kind != Value::Map) {
                        err = ctx.where() + ": expected a map of fields";
                        return nullptr;
                    }
                    // Passes the surrounding file's context, so a reference given in an override
                    // is resolved against that file's roots, not inside the prefab.
                    if (!applyFields(fields, target, ctx, err)) return nullptr;
                }
            }
            ctx.objectPath = base;
        }
        return o;
    }

    std::string contentDir_;
    int depth_;
};

// Undoes a failed build. Only objects without a parent are destroyed directly, which relies on
// destroyObject taking their children along. The flush comes after the loop because the loop still
// reads every pointer in created.
void discard(const std::vector<Object*>& created) {
    Engine& e = Engine::current();
    for (Object* o : created)
        if (!o->transform().parent()) e.destroyObject(o, 0);
    e.flushDestroys();
}

}  // namespace

// Loads a whole scene or prefab text, or nothing: on failure the created objects are discarded and
// roots is unchanged. On success the new roots are appended, so entries already in the vector
// stay.
bool loadSceneText(const std::string& text, const std::string& fileLabel, const std::string& contentDir,
                   std::vector<Object*>& roots, std::string& err) {
    Value doc;
    if (!parseJson(text, fileLabel, doc, err)) return false;
    LoadContext ctx;
    ctx.file = fileLabel;
    ctx.contentDir = contentDir;
    Builder b(contentDir, 0);
    std::vector<Object*> made;
    if (!b.buildFile(doc, ctx, nullptr, made, err) || !resolveDeferred(ctx, made, err)) {
        discard(b.created);
        return false;
    }
    // Done in a separate pass after all references are bound, so no object is woken while another
    // one is still incomplete.
    for (Object* o : made)
        Engine::current().bringToLife(o);
    roots.insert(roots.end(), made.begin(), made.end());
    return true;
}

// ---- build list ----

bool BuildList::load(const std::string& contentDir, std::string& err) {
    std::string file = contentDir + "/build.json", text;
    if (!readTextFile(file, text)) {
        err = file + ": cannot read the build list";
        return false;
    }
    Value doc;
    if (!parseJson(text, file, doc, err)) return false;
    const Value* list = doc.kind == Value::Map ? doc.member("scenes") : nullptr;
    if (!list || list->kind != Value::Array || list->arr.empty()) {
        err = file + ": expected \"scenes\": [ {\"name\": ..., \"file\": ...}, ... ]";
        return false;
    }
    // Errors up to here keep the previous list. From here on a failure leaves just the entries
    // accepted so far, so the list is meant for use only after a true result.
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
        // The build index is the position in the array, so moving an entry in the file changes the
        // number that loadScene(int) needs.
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
        // Compares with the names and aliases of earlier entries. It has to precede push_back, or
        // the entry would find itself.
        if (byName(e.name)) {
            err = where + ": the name '" + e.name + "' is used twice";
            return false;
        }
        scenes_.push_back(std::move(e));
    }
    // Without a "boot" key the first scene is the boot scene. The key may hold a name or an alias.
    boot_ = 0;
    if (const Value* b = doc.member("boot")) {
        const SceneEntry* e = b->kind == Value::String ? byName(b->str) : nullptr;
        if (!e) {
            err = file + ": \"boot\" names no scene of the list";
            return false;
        }
        boot_ = e->index;
    }
    return true;
}

// Goes through the list in order, trying each entry's name and then its aliases, so the earlier
// entry wins if an alias occurs twice. The pointer refers into scenes_ and is valid only until the
// list is loaded again.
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

SceneManager::SceneManager(Engine& engine, BuildList list, std::string contentDir)
    : engine_(engine), list_(std::move(list)), contentDir_(std::move(contentDir)) {
    g_scenes = this;
    engine_.setScenes(this);
}

SceneManager::~SceneManager() {
    // A manager constructed later may have taken over the global, and must not be unregistered by
    // the end of an older one.
    if (g_scenes == this) g_scenes = nullptr;
    if (engine_.scenes() == this) engine_.setScenes(nullptr);
}

SceneManager& SceneManager::current() {
    return *g_scenes;
}

const std::string& SceneManager::activeName() const {
    // The function returns a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    return active_ ? active_->name : none;
}

// Only records the request, so the caller's scene stays intact until applyPendingLoad runs. Of
// several valid requests the last one counts; an unknown index leaves an earlier request standing.
void SceneManager::loadScene(int buildIndex) {
    const SceneEntry* e = list_.byIndex(buildIndex);
    if (!e) {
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

// Reads the file before destroying anything, so a missing file leaves the current scene running.
// JSON errors show up only after the old scene has been removed.
bool SceneManager::loadNow(const SceneEntry& e, std::string& err) {
    std::string text;
    std::string label = e.file;
    if (!readTextFile(contentDir_ + "/" + e.file, text)) {
        err = label + ": cannot read scene '" + e.name + "'";
        return false;
    }
    engine_.destroyAllNonPersistent();
    TimeState& t = engine_.time();
    t.levelLoadTime = t.time;
    t.levelJustLoaded = true;
    // The load time and active scene are set before the build, so objects brought to life during
    // it already see the new values.
    active_ = &e;
    std::vector<Object*> roots;
    if (!loadSceneText(text, label, contentDir_, roots, err)) return false;
    log("scene: loaded '" + e.name + "' (build index " + std::to_string(e.index) + ")");
    return true;
}

void SceneManager::applyPendingLoad() {
    if (!pending_) return;
    const SceneEntry* e = pending_;
    // Cleared before the load, not after, so that a loadScene call made by an object coming to
    // life is kept for the next round.
    pending_ = nullptr;
    std::string err;
    if (!loadNow(*e, err)) {
        log(err);
        if (!error_) error_ = err;
    }
}

Object* SceneManager::instantiatePrefab(std::string_view name, std::string& err) {
    std::string file = "prefabs/" + std::string(name) + ".json", text;
    if (!readTextFile(contentDir_ + "/" + file, text)) {
        err = file + ": unknown prefab";
        return nullptr;
    }
    std::vector<Object*> roots;
    if (!loadSceneText(text, file, contentDir_, roots, err)) return nullptr;
    // An empty "objects" array loads without an error and yields null here, so a null result does
    // not imply that err was set.
    return roots.empty() ? nullptr : roots[0];
}

}  // namespace zv
