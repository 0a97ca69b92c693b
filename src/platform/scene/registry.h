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

#include "platform/object/foreach.h"
#include "platform/object/object.h"
#include "platform/scene/codecs.h"

namespace zv {

struct Handler {
    std::string name;
    bool takesInt = false;
    bool takesFloat = false;  // bound to a slider, it receives the slider's new value
    // Int and float handlers take `arg` (a float one as a float); others ignore it.
    std::function<void(Component&, int)> call;
    std::function<void(Component&, float)> callValue;  // float handlers only
    // A handler taking a record (a `Dialogue`...): bound with the field that supplies it; a message or a
    // delayed call carries no record, so `call` does nothing for it.
    const std::type_info* recordType = nullptr;
    std::function<void(Component&, const void*)> callRecord;
};

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const Value&, LoadContext&, std::string& err)> read;
    std::function<void(Component&, const RemapFn&)> remap;  // empty for plain values
    std::function<std::string(const Component&)> print;  // empty when not printable
    const std::type_info* valueType = nullptr;
    std::function<const void*(const Component&)> address;  // the member in a live component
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

template <class T>
class TypeBuilder {
  public:
    using Type = T;
    explicit TypeBuilder(ComponentType& t) : t_(t) {}

    // A member of T or of a base class T shares with its siblings (two components with one body).
    template <class F, class B>
    TypeBuilder& field(std::string name, F B::*member) {
        static_assert(std::is_base_of_v<B, T>, "a field of another class");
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
        f.valueType = &typeid(F);
        f.address = [member](const Component& c) -> const void* {
            return &(static_cast<const T&>(c).*member);
        };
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
            {std::move(name), false, false, [m](Component& c, int) { (static_cast<T&>(c).*m)(); }, {}});
        return *this;
    }
    TypeBuilder& handler(std::string name, void (T::*m)(int)) {
        t_.handlers.push_back(
            {std::move(name), true, false, [m](Component& c, int a) { (static_cast<T&>(c).*m)(a); }, {}});
        return *this;
    }
    TypeBuilder& handler(std::string name, void (T::*m)(float)) {
        t_.handlers.push_back({std::move(name), false, true,
                               [m](Component& c, int a) { (static_cast<T&>(c).*m)(static_cast<float>(a)); },
                               [m](Component& c, float v) { (static_cast<T&>(c).*m)(v); }});
        return *this;
    }

    template <class A>
    requires std::is_class_v<A> TypeBuilder& handler(std::string name, void (T::*m)(const A&)) {
        Handler h;
        h.name = std::move(name);
        h.call = [](Component&, int) {};
        h.recordType = &typeid(A);
        h.callRecord = [m](Component& c, const void* a) {
            (static_cast<T&>(c).*m)(*static_cast<const A*>(a));
        };
        t_.handlers.push_back(std::move(h));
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
//   ZV_COMPONENT(LevelManager) {
//       ZV_FIELDS(currentLevel, distanceToTravel);  // scene name = member name
//       ZV_HANDLERS(btn_restart);
//       t.field("value", &Slider::initialValue);  // only where the scene's name differs
//   }
#define ZV_COMPONENT(T)                                                                               \
    static void zvDescribe_##T(::zv::TypeBuilder<T>& t);                                              \
    [[maybe_unused]] static const bool zvRegistered_##T = ::zv::registerType<T>(#T, &zvDescribe_##T); \
    static void zvDescribe_##T([[maybe_unused]] ::zv::TypeBuilder<T>& t)

#define ZV_FIELD_ONE(_, f) t.field(#f, &std::remove_reference_t<decltype(t)>::Type::f);
#define ZV_HANDLER_ONE(_, f) t.handler(#f, &std::remove_reference_t<decltype(t)>::Type::f);
// Fields and handlers whose scene name is the member's own name, one list each.
#define ZV_FIELDS(...) ZV_FOR_EACH(ZV_FIELD_ONE, _, __VA_ARGS__) static_assert(true)
#define ZV_HANDLERS(...) ZV_FOR_EACH(ZV_HANDLER_ONE, _, __VA_ARGS__) static_assert(true)
