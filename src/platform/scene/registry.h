#pragma once
// The component registry: each type's name, fields and callable handlers, registered next to its class.
// The scene loader, instantiate, messages, delayed calls and button bindings all go through it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/object/object.h"

namespace zv {

// A scene value as read from a file: null, bool, number, string, array or object.
struct Value {
    enum Kind { Null, Bool, Number, String, Array, Map };
    Kind kind = Null;
    bool b = false;
    double num = 0;
    std::string str;
    std::vector<Value> arr;
    std::vector<std::pair<std::string, Value>> map;

    const Value* member(std::string_view key) const {
        for (auto& [k, v] : map)
            if (k == key) return &v;
        return nullptr;
    }
    const char* kindName() const;
};

// Where a value came from, for error messages, and the references still to resolve.
class LoadContext {
  public:
    std::string file;
    std::string objectPath;
    std::string component;
    std::string field;
    std::string contentDir;  // where the file's prefabs and animation controllers are read from

    // Resolves `path` (from the scene root, or from the prefab's root) once every object exists.
    void deferRef(std::string path, std::function<bool(Object*, std::string& err)> bind);
    std::string where() const;

    struct Deferred {
        std::string path, where;
        std::function<bool(Object*, std::string&)> bind;
    };
    std::vector<Deferred> deferred;
};

struct Handler {
    std::string name;
    bool takesInt = false;
    std::function<void(Component&, int)> call;
};

using RemapFn = std::function<Handle(Handle, bool isObject)>;

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const Value&, LoadContext&, std::string& err)> read;
    std::function<void(Component&, const RemapFn&)> remap;  // empty for plain values
    std::function<std::string(const Component&)> print;  // empty when not printable
};

struct ComponentType {
    std::string name;
    std::type_index type{typeid(void)};
    uint32_t phases = 0;
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::vector<FieldInfo> fields;
    std::vector<Handler> handlers;

    const FieldInfo* field(std::string_view n) const;
    const Handler* handler(std::string_view n) const;
};

class Registry {
  public:
    static Registry& instance();
    ComponentType& add(std::string name, std::type_index t);
    const ComponentType* byName(std::string_view name) const;
    const ComponentType* byType(std::type_index t) const;
    std::vector<std::string> names() const;

  private:
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
    std::map<std::type_index, ComponentType*> byType_;
};

// Conversions between scene values and field types.
template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static bool read(const Value& v, bool& out, LoadContext&, std::string& err);
    static std::string print(bool v) { return v ? "true" : "false"; }
};
template <>
struct FieldCodec<int> {
    static bool read(const Value& v, int& out, LoadContext&, std::string& err);
    static std::string print(int v) { return std::to_string(v); }
};
template <>
struct FieldCodec<float> {
    static bool read(const Value& v, float& out, LoadContext&, std::string& err);
    static std::string print(float v);
};
template <>
struct FieldCodec<std::string> {
    static bool read(const Value& v, std::string& out, LoadContext&, std::string& err);
    static std::string print(const std::string& v) { return v; }
};
template <>
struct FieldCodec<Vec3> {
    static bool read(const Value& v, Vec3& out, LoadContext&, std::string& err);
    static std::string print(Vec3 v);
};
template <>
struct FieldCodec<Vec2> {
    static bool read(const Value& v, Vec2& out, LoadContext&, std::string& err);
    static std::string print(Vec2 v);
};
template <>
struct FieldCodec<Color> {
    static bool read(const Value& v, Color& out, LoadContext&, std::string& err);
    static std::string print(Color v);
};
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool read(const Value& v, E& out, LoadContext& c, std::string& err) {
        int i = 0;
        if (!FieldCodec<int>::read(v, i, c, err)) return false;
        out = static_cast<E>(i);
        return true;
    }
    static std::string print(E v) { return std::to_string(static_cast<int>(v)); }
};

struct AudioClip;
template <>
struct FieldCodec<AudioClip> {
    static bool read(const Value& v, AudioClip& out, LoadContext&, std::string& err);
    static std::string print(const AudioClip& c);
};

// {"ref": "Path/To/Object"} (the component is found by the field's type).
bool readRefPath(const Value& v, std::string& path, std::string& err);

template <class T>
struct FieldCodec<Ref<T>> {
    static bool read(const Value& v, Ref<T>& out, LoadContext& ctx, std::string& err) {
        if (v.kind == Value::Null) {
            out = nullptr;
            return true;
        }
        std::string path;
        if (!readRefPath(v, path, err)) return false;
        Ref<T>* slot = &out;
        ctx.deferRef(path, [slot](Object* o, std::string& e) {
            if constexpr (std::is_base_of_v<Object, T>) {
                *slot = o;
            } else {
                T* c = o->getComponent<T>();
                if (!c) {
                    e = "object has no component of the field's type";
                    return false;
                }
                *slot = c;
            }
            return true;
        });
        return true;
    }
    static void remap(Ref<T>& r, const RemapFn& fn) {
        r.setHandle(fn(r.handle(), std::is_base_of_v<Object, T>));
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool read(const Value& v, std::vector<T>& out, LoadContext& ctx, std::string& err) {
        if (v.kind != Value::Array) {
            err = std::string("expected an array, got ") + v.kindName();
            return false;
        }
        out.clear();
        out.resize(v.arr.size());  // sized first: deferred references point into the elements
        for (size_t i = 0; i < v.arr.size(); ++i) {
            if (!FieldCodec<T>::read(v.arr[i], out[i], ctx, err)) {
                err = "[" + std::to_string(i) + "]: " + err;
                return false;
            }
        }
        return true;
    }
};

template <class T>
concept Remappable = requires(T& t, const RemapFn& f) {
    FieldCodec<T>::remap(t, f);
};
template <class T>
concept Printable = requires(const T& t) {
    FieldCodec<T>::print(t);
};

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(ComponentType& t) : t_(t) {}

    template <class F>
    TypeBuilder& field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member](Component& c, const Value& v, LoadContext& ctx, std::string& err) {
            return FieldCodec<F>::read(v, static_cast<T&>(c).*member, ctx, err);
        };
        if constexpr (Remappable<F>) {
            f.remap = [member](Component& c, const RemapFn& fn) {
                FieldCodec<F>::remap(static_cast<T&>(c).*member, fn);
            };
        } else if constexpr (requires { typename F::value_type; } && !std::is_same_v<F, std::string>) {
            using E = typename F::value_type;
            if constexpr (Remappable<E>) {
                f.remap = [member](Component& c, const RemapFn& fn) {
                    for (auto& e : static_cast<T&>(c).*member)
                        FieldCodec<E>::remap(e, fn);
                };
            }
        }
        if constexpr (Printable<F>) {
            f.print = [member](const Component& c) {
                return FieldCodec<F>::print(static_cast<const T&>(c).*member);
            };
        }
        t_.fields.push_back(std::move(f));
        return *this;
    }
    TypeBuilder& handler(std::string name, void (T::*m)()) {
        t_.handlers.push_back(
            {std::move(name), false, [m](Component& c, int) { (static_cast<T&>(c).*m)(); }});
        return *this;
    }
    TypeBuilder& handler(std::string name, void (T::*m)(int)) {
        t_.handlers.push_back(
            {std::move(name), true, [m](Component& c, int a) { (static_cast<T&>(c).*m)(a); }});
        return *this;
    }

  private:
    ComponentType& t_;
};

template <class T>
bool registerType(const char* name, void (*describe)(TypeBuilder<T>&)) {
    ComponentType& t = Registry::instance().add(name, typeid(T));
    t.phases = phasesOf<T>();
    t.create = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (std::is_copy_constructible_v<T>)
        t.clone = [](const Component& c) {
            return std::unique_ptr<Component>(new T(static_cast<const T&>(c)));
        };
    TypeBuilder<T> b(t);
    describe(b);
    return true;
}

}  // namespace zv

// Registers a component type under its class name; the block that follows lists fields and handlers:
//   ZV_COMPONENT(LevelManager) { t.field("currentLevel", &LevelManager::currentLevel); }
#define ZV_COMPONENT(T)                                                                               \
    static void zvDescribe_##T(::zv::TypeBuilder<T>& t);                                              \
    [[maybe_unused]] static const bool zvRegistered_##T = ::zv::registerType<T>(#T, &zvDescribe_##T); \
    static void zvDescribe_##T([[maybe_unused]] ::zv::TypeBuilder<T>& t)
