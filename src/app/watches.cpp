/*
 * Logs each watched value the first time and then only when its text changes. A watch starting
 * with "key:" is read from the store; the others name an object path, optionally followed by a
 * component type and field. Each watch keeps its resolved target and last text between calls.
 */
#include <cstdio>

#include "app/game_app.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "platform/store/keys.h"

namespace zv {

namespace {
// A stored key as its declared type reads it; an undeclared one by what is stored.
std::string keyValue(const Store& s, const std::string& k) {
    if (!s.hasKey(k)) return "(missing)";
    const KeyInfo* info = KeyRegistry::find(k);
    std::string out;
    s.forEach([&](const StoreEntry& e) {
        if (e.key != k) return;
        // A type mismatch only adds a prefix; the value is still printed by its stored kind.
        if (info && static_cast<int>(info->type) != static_cast<int>(e.kind))
            out = "(stored as another type) ";
        if (e.kind == StoreEntry::Int) out += std::to_string(e.i);
        if (e.kind == StoreEntry::Float) out += std::to_string(e.f);
        if (e.kind == StoreEntry::Text) out += "'" + std::string(e.s) + "'";
    });
    return out;
}
}  // namespace

void GameApp::reportWatches() {
    for (auto& w : watches_) {
        std::string now;
        if (w.what.rfind("key:", 0) == 0) {
            now = keyValue(*store_, w.what.substr(4));
        } else {
            auto colon = w.what.find(':');
            // The object is looked up by path only while the reference is empty, so one that
            // appears later is still found.
            if (!w.target) w.target = findByPath(w.what.substr(0, colon));
            Object* o = w.target.get();
            if (!o) {
                now = "(missing)";
            } else if (colon == std::string::npos) {
                now = o->activeInHierarchy() ? "active" : "inactive";
            } else {
                // For "Car:Donshoot.fired" the path is "Car", the type "Donshoot" and the field
                // "fired".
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
        // The seen flag gets the first value logged even if it equals the initial last text.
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

}  // namespace zv
