/*
 * Holds the process-wide list of declared keys, filled by key constructors and searched by name.
 */
#include "platform/store/keys.h"

#include <cassert>

namespace zv {

namespace {
std::vector<KeyInfo>& list() {
    // Built on first use, so keys declared as globals can register whatever their initialisation
    // order.
    static std::vector<KeyInfo> l;
    return l;
}
}  // namespace

void KeyRegistry::add(KeyInfo k) {
    for (auto& e : list())
        if (e.name == k.name) {
            assert(e.type == k.type && "a key is declared twice with different types");
            return;
        }
    list().push_back(std::move(k));
}

// The pointer is into the vector: a later add may invalidate it.
const KeyInfo* KeyRegistry::find(std::string_view name) {
    for (auto& e : list())
        if (e.name == name) return &e;
    return nullptr;
}

const std::vector<KeyInfo>& KeyRegistry::all() {
    return list();
}

const char* keyTypeName(KeyType t) {
    switch (t) {
        case KeyType::Int:
            return "int";
        case KeyType::Float:
            return "float";
        default:
            return "text";
    }
}

}  // namespace zv
