/*
 * Turns parsed scene values into typed component fields, and many of those fields back into text,
 * choosing the conversion by the field's C++ type at compile time. `FieldCodec` has no general
 * definition, so reading a field of a type without a specialization does not compile. Lists and
 * records call the codec of each element or member, so these types nest, and an error gains its
 * position on the way out. References finish later: reading one queues a binding in the
 * `LoadContext`, which the loader runs once the objects exist.
 */
#pragma once
// Conversions between scene values and the types of component fields.
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/object/object.h"
#include "platform/scene/value.h"

namespace zv {

using RemapFn = std::function<Handle(Handle, bool isObject)>;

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
    // The scene holds the underlying number, not the enumerator's name: 2 becomes
    // `static_cast<E>(2)`. A failed read leaves `out` as it was.
    static bool read(const Value& v, E& out, LoadContext& c, std::string& err) {
        int i = 0;
        if (!FieldCodec<int>::read(v, i, c, err)) return false;
        out = static_cast<E>(i);
        return true;
    }
    static std::string print(E v) { return std::to_string(static_cast<int>(v)); }
};

// A forward declaration is enough because the codec takes the type by reference, so this header
// does not need its definition.
struct Rect;
// [x, y, width, height]
template <>
struct FieldCodec<Rect> {
    static bool read(const Value& v, Rect& out, LoadContext&, std::string& err);
    static std::string print(const Rect& r);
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
    // True means that the value was well formed, not that the object was found: a path naming no
    // object fails only when the queued binding is resolved. Null needs no lookup and clears the
    // field at once.
    static bool read(const Value& v, Ref<T>& out, LoadContext& ctx, std::string& err) {
        if (v.kind == Value::Null) {
            out = nullptr;
            return true;
        }
        std::string path;
        if (!readRefPath(v, path, err)) return false;
        // The binding writes through this pointer after `read` has returned, so the field must
        // stay at the same address until then.
        Ref<T>* slot = &out;
        ctx.deferRef(path, [slot](Object* o, std::string& e) {
            // An object reference binds directly. For other types the named object must carry a T,
            // otherwise the field keeps its value and the error goes back through `e`.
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
    // The list is replaced, not merged: overriding a list of three with a list of one leaves one
    // element. After a failure `out` already has the new size and may be partly filled.
    static bool read(const Value& v, std::vector<T>& out, LoadContext& ctx, std::string& err) {
        if (v.kind != Value::Array) {
            err = std::string("expected an array, got ") + v.kindName();
            return false;
        }
        out.clear();
        out.resize(v.arr.size());  // sized first: deferred references point into the elements
        for (size_t i = 0; i < v.arr.size(); ++i) {
            if (!FieldCodec<T>::read(v.arr[i], out[i], ctx, err)) {
                // Prefixes stack in nested lists: a bad first item in the second inner list reads
                // "[1]: [0]: ...".
                err = "[" + std::to_string(i) + "]: " + err;
                return false;
            }
        }
        return true;
    }
};

// A plain record (a few named values, no component of its own) edited as a map in scene data. The type
// lists its members once:
//   static auto recordFields() { return std::tuple{zv::member("name", &Dialogue::name), ...}; }
template <class R, class M>
struct RecordMember {
    // Kept as a pointer, not a copy, so the text must outlive the member entry; a string literal
    // does.
    const char* name;
    M R::*ptr;
};
// Deduces both types from the member pointer, so a tuple can hold members of different types.
template <class R, class M>
constexpr RecordMember<R, M> member(const char* name, M R::*ptr) {
    return {name, ptr};
}

// Having a static `recordFields()` that takes no arguments is what makes a class a record; nothing
// else is registered for it.
template <class T>
concept Record = std::is_class_v<T> && requires {
    T::recordFields();
};

// {"name": "Chief", "sentences": ["...", "..."]}; members missing from the map keep their defaults.
template <class T>
struct FieldCodec<T, std::enable_if_t<Record<T>>> {
    static bool read(const Value& v, T& out, LoadContext& ctx, std::string& err) {
        if (v.kind != Value::Map) {
            err = std::string("expected a record {...}, got ") + v.kindName();
            return false;
        }
        auto members = T::recordFields();
        for (auto& entry : v.map) {
            // Named references, not structured bindings: older compilers cannot capture those.
            const auto& key = entry.first;
            const auto& value = entry.second;
            bool known = false, ok = true;
            // Tries the members in listed order and stops reading at the first name that matches.
            // `known` and `ok` are kept apart so that a misspelt key and a bad value give
            // different errors, the second prefixed with its key, as in "sentences: [1]: ...".
            std::apply(
                [&](auto&... m) {
                    ((!known && key == m.name
                          ? (known = true,
                             ok = FieldCodec<std::remove_reference_t<decltype(out.*(m.ptr))>>::read(
                                 value, out.*(m.ptr), ctx, err))
                          : false),
                     ...);
                },
                members);
            if (!known) {
                err = "unknown key '" + key + "' in a record";
                return false;
            }
            if (!ok) {
                err = key + ": " + err;
                return false;
            }
        }
        return true;
    }
};

// True when the codec has a `remap`. The list codec has none, so `TypeBuilder::field` tests the
// element type and loops over the elements itself.
template <class T>
concept Remappable = requires(T& t, const RemapFn& f) {
    FieldCodec<T>::remap(t, f);
};
template <class T>
concept Printable = requires(const T& t) {
    FieldCodec<T>::print(t);
};

}  // namespace zv
