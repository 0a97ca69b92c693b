/*
 * Stores the component types and finds them by name or by C++ type. `byName_` owns each entry
 * through a `unique_ptr`, so its address stays fixed and `byType_` can hold plain pointers to it.
 * Failed lookups give null.
 */
#include "platform/scene/registry.h"

#include <cassert>

namespace zv {

const FieldInfo* ComponentType::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const Handler* ComponentType::handler(std::string_view n) const {
    for (auto& h : handlers)
        if (h.name == n) return &h;
    return nullptr;
}

Registry& Registry::instance() {
    // Built on first use, because types register from static initializers whose order across
    // source files is not fixed.
    static Registry r;
    return r;
}

ComponentType& Registry::add(std::string name, std::type_index t) {
    assert(!byName_.count(name) && "component type registered twice");
    auto ct = std::make_unique<ComponentType>();
    ct->name = name;
    ct->type = t;
    ComponentType* raw = ct.get();
    byName_.emplace(std::move(name), std::move(ct));
    byType_[t] = raw;
    return *raw;
}

const ComponentType* Registry::byName(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* Registry::byType(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> Registry::names() const {
    std::vector<std::string> n;
    for (auto& [k, v] : byName_)
        n.push_back(k);
    return n;
}

}  // namespace zv
