/*
 * Builds the objects of a scene or prefab file from its JSON text and brings them to life only
 * once the whole load has succeeded. `loadSceneText` parses the text, and `Builder` walks the
 * object tree, creating dormant objects, filling their components and queuing references by path.
 * A prefab instance runs a nested `Builder` with its own `LoadContext`, then applies the
 * instance's keys and overrides on top. References are resolved after the tree is built, so they
 * may name objects that come later in the file. A failure at either stage discards everything
 * created.
 */
#include <algorithm>

#include "platform/object/engine_internals.h"
#include "platform/object/object.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/value.h"

namespace zv {

namespace {

// The first segment must match a root's name and the rest is searched for below that root:
// "Map/Door/Key" looks for "Door/Key" under "Map". If that fails, the search goes on to the next
// root, so several roots may share a name.
Object* resolveIn(const std::vector<Object*>& roots, std::string_view path) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (Object* r : roots) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r;
        if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->object();
    }
    return nullptr;
}

// A path that starts with '/' names an object from the scene's roots, even inside a prefab: such references
// go up to the file that loads the whole scene (and, for a prefab made at run time, to the live scene).
bool sceneRooted(const LoadContext::Deferred& d) {
    return !d.path.empty() && d.path[0] == '/';
}

// Stops at the first reference that cannot be bound and leaves the queue as it is, since the
// caller then abandons the load. A scene-rooted path loses its leading '/' and is tried in the new
// roots before `findByPath`; a relative path is tried in these roots only.
bool resolveDeferred(LoadContext& ctx, const std::vector<Object*>& roots, std::string& err) {
    for (auto& d : ctx.deferred) {
        Object* o = nullptr;
        if (sceneRooted(d)) {
            std::string_view p = std::string_view(d.path).substr(1);
            o = resolveIn(roots, p);
            if (!o) o = findByPath(p);
        } else {
            o = resolveIn(roots, d.path);
        }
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

// Hands a prefab's scene-rooted references to the file that contains the instance.
void passSceneRooted(LoadContext& inner, LoadContext& outer) {
    auto& in = inner.deferred;
    for (auto& d : in)
        if (sceneRooted(d)) outer.deferred.push_back(std::move(d));
    // Entries moved out above may be left with an empty path, so the test accepts that as well as
    // a leading '/'. The relative references stay for the prefab's own roots.
    in.erase(std::remove_if(in.begin(), in.end(), [](auto& d) { return d.path.empty() || d.path[0] == '/'; }),
             in.end());
}

// Builds one file; each nested prefab gets another `Builder` one level deeper. The methods share
// the `LoadContext`, setting `objectPath`, `component` and `field` as they go so that
// `ctx.where()` can say where an error lies. They must therefore be set before an error is made
// and cleared or restored before moving on.
class Builder {
  public:
    Builder(std::string contentDir, int depth) : contentDir_(std::move(contentDir)), depth_(depth) {}

    std::vector<Object*> created;  // every object made, for clean-up on failure

    // Appends one root per entry of "objects", in file order. `parent` is null for a scene; for a
    // prefab it is the parent of the instance, so the prefab's root is attached there from the
    // start. "name" and "comment" are accepted but not used.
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
                err = ctx.file + ": unknown top-level key '" + k + "'";
                return false;
            }
        }
        if (!objs || objs->kind != Value::Array) {
            err = ctx.file + ": expected \"objects\": [ ... ]";
            return false;
        }
        for (size_t i = 0; i < objs->arr.size(); ++i) {
            Object* o = buildObject(objs->arr[i], parent, "", ctx, err);
            if (!o) return false;
            roots.push_back(o);
        }
        return true;
    }

  private:
    // Applies the keys that plain objects and prefab instances have in common, and passes over the
    // rest, which the callers check against their own lists. Keys that are absent change nothing,
    // so an instance keeps what its prefab set.
    bool readTransformKeys(const Value& desc, Object* o, LoadContext& ctx, std::string& err) {
        for (auto& [k, v] : desc.map) {
            std::string e;
            ctx.field = k;
            if (k == "name") {
                // '/' separates the segments of a reference path, so a name containing it could
                // not be reached.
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
                if (!FieldCodec<int>::read(v, l, ctx, e) || l < 0 || l > 31) {
                    // An empty `e` means that the number was read but is out of range, as with 32;
                    // otherwise the codec's own message is used.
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
                // The file gives the rotation as three Euler angles, and the transform stores a
                // quaternion.
                if (k == "rotation") o->transform().setLocalRotation(Quat::euler(p));
                if (k == "scale") o->transform().setLocalScale(p);
            }
        }
        ctx.field.clear();
        return true;
    }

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
            // The component is attached before its fields are read: `applyFields` gets the field
            // list from `c->type()`, and queued references point into the component itself.
            Component* c = o->addComponent(type->create(), type->phases, type);
            if (!applyFields(cs, c, ctx, err)) return false;
        }
        return true;
    }

    // Serves both new components and prefab overrides. Only the keys present are written, so the
    // other fields keep their constructor values in the first case and the prefab's values in the
    // second.
    bool applyFields(const Value& cs, Component* c, LoadContext& ctx, std::string& err) {
        const ComponentType* type = c->type();
        ctx.component = type->name;
        for (auto& [k, v] : cs.map) {
            if (k == "type") continue;
            ctx.field = k;
            std::string e;
            // Handled before the field lookup, so it works for every component type without being
            // registered.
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

    // Returns null with `err` set on failure; an object already made stays in `created` for the
    // caller to discard. Keys are checked before anything is created, and components are filled
    // before the children are built.
    Object* buildObject(const Value& desc, Transform* parent, const std::string& parentPath, LoadContext& ctx,
                        std::string& err) {
        // A sibling built earlier may have left these set, for example "overrides" after an
        // override with no components, and they would show up in this object's errors.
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
        if (name.empty()) {
            ctx.field = "name";
            err = ctx.where() + ": every object needs a name";
            return nullptr;
        }
        Object* o = EngineInternals::createDormant(Engine::current(), name);
        // Recorded at once, so that a failure in any later step still finds the object for
        // clean-up.
        created.push_back(o);
        if (parent) o->transform().setParent(parent, false);
        if (!readTransformKeys(desc, o, ctx, err)) return nullptr;
        if (const Value* comps = desc.member("components"))
            if (!readComponents(*comps, o, ctx, err)) return nullptr;
        // Building a child overwrites `ctx.objectPath`, so the path is copied for use by all the
        // children.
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

    // Loads the prefab's file as a small scene of its own, then treats the description as changes
    // to its root. The order matters: the prefab's relative references are resolved before the
    // instance's "name" is applied, so paths inside the prefab use the root name written in its
    // file, whatever the instance is called.
    Object* buildPrefabInstance(const Value& desc, const Value& pf, Transform* parent,
                                const std::string& parentPath, LoadContext& ctx, std::string& err) {
        ctx.objectPath = parentPath;
        ctx.field = "prefab";
        if (pf.kind != Value::String || pf.str.empty()) {
            err = ctx.where() + ": expected a prefab name";
            return nullptr;
        }
        // The scene's builder has depth 0 and each prefab adds one, so nine nested prefabs load
        // and a tenth is refused. This is what stops a prefab that contains itself.
        if (depth_ > 8) {
            err = ctx.where() + ": prefabs nest too deeply (a prefab that contains itself?)";
            return nullptr;
        }
        std::string file, text;
        if (!prefabFile(pf.str, file)) {
            err = ctx.where() + ": '" + pf.str + "' is not a prefab name (a plain name, without '/' or '\\')";
            return nullptr;
        }
        if (!readTextFile(contentDir_ + "/" + file, text)) {
            err = ctx.where() + ": unknown prefab '" + pf.str + "' (no " + file + ")";
            return nullptr;
        }
        Value doc;
        if (!parseJson(text, file, doc, err)) return nullptr;
        // A context of its own makes errors name the prefab's file and keeps its relative
        // references apart from those of the containing file.
        LoadContext pctx;
        pctx.file = file;
        pctx.contentDir = contentDir_;
        Builder inner(contentDir_, depth_ + 1);
        std::vector<Object*> roots;
        bool ok = inner.buildFile(doc, pctx, parent, roots, err);
        // Must come before `resolveDeferred`, which would otherwise look for the scene-rooted
        // paths before the containing scene is complete.
        if (ok) passSceneRooted(pctx, ctx);
        ok = ok && resolveDeferred(pctx, roots, err);
        // Done even when the prefab failed, because the outermost caller cleans up from its own
        // list only.
        created.insert(created.end(), inner.created.begin(), inner.created.end());
        if (!ok) return nullptr;
        if (roots.size() != 1) {
            err = file + ": a prefab has exactly one root object";
            return nullptr;
        }
        Object* o = roots[0];
        const Value* nm = desc.member("name");
        std::string name = nm && nm->kind == Value::String ? nm->str : o->name();
        ctx.objectPath = parentPath.empty() ? name : parentPath + "/" + name;
        for (auto& [k, v] : desc.map) {
            // "components" and "children" are not in this list: an instance changes existing
            // components through "overrides" and cannot add objects.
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
                // Override paths start below the instance's root, with "" for the root itself,
                // unlike reference paths, which begin with the root's name.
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
                    // There is no early exit from the search, so when an object has two components
                    // of this type the last one receives the overrides.
                    Component* target = nullptr;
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
                    // References set here are queued in the containing file's context, so their
                    // relative paths start from that file's roots, not from the prefab's.
                    if (!applyFields(fields, target, ctx, err)) return nullptr;
                }
            }
            // The loop pointed this at the overridden children; it goes back to the instance's own
            // path.
            ctx.objectPath = base;
        }
        return o;
    }

    std::string contentDir_;
    int depth_;
};

// Only parentless objects are handed over, since every other object in the list hangs below one of
// them.
void discard(const std::vector<Object*>& created) {
    Engine& e = Engine::current();
    for (Object* o : created)
        if (!o->transform().parent()) EngineInternals::destroyObject(e, o, 0);
    EngineInternals::flushDestroys(e);
}

}  // namespace

// Adds the new root objects to `roots` only on success; on failure `roots` is unchanged and `err`
// says why.
bool loadSceneText(const std::string& text, const std::string& fileLabel, const std::string& contentDir,
                   std::vector<Object*>& roots, std::string& err) {
    Value doc;
    if (!parseJson(text, fileLabel, doc, err)) return false;
    LoadContext ctx;
    ctx.file = fileLabel;
    ctx.contentDir = contentDir;
    Builder b(contentDir, 0);
    std::vector<Object*> made;
    // `made` holds only the roots, while `b.created` also has the children and the objects of a
    // file that failed halfway, so clean-up uses the latter.
    if (!b.buildFile(doc, ctx, nullptr, made, err) || !resolveDeferred(ctx, made, err)) {
        discard(b.created);
        return false;
    }
    // Left until every reference is bound, so no object comes to life with references still
    // waiting in the queue.
    for (Object* o : made)
        EngineInternals::bringToLife(Engine::current(), o);
    roots.insert(roots.end(), made.begin(), made.end());
    return true;
}

}  // namespace zv
