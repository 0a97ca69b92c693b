/*
 * Forwards each call to the current engine's store, keeping no values of its own.
 */
#include <cassert>

#include "platform/object/engine.h"
#include "platform/store/prefs.h"
#include "platform/store/store.h"

namespace zv {

namespace {
// Looked up afresh on every call, so the facade follows whichever engine is current. An engine
// with a store must exist before any Prefs call; the assert checks the store in builds that keep
// asserts.
Store& s() {
    Store* st = Engine::current().store();
    assert(st && "the engine has no store");
    return *st;
}
}  // namespace

bool Prefs::HasKey(std::string_view key) {
    return s().hasKey(key);
}
int Prefs::GetInt(std::string_view key, int def) {
    return s().getInt(key, def);
}
void Prefs::SetInt(std::string_view key, int v) {
    s().setInt(key, v);
}
float Prefs::GetFloat(std::string_view key, float def) {
    return s().getFloat(key, def);
}
void Prefs::SetFloat(std::string_view key, float v) {
    s().setFloat(key, v);
}
std::string Prefs::GetString(std::string_view key, std::string_view def) {
    return s().getString(key, def);
}
void Prefs::SetString(std::string_view key, std::string_view v) {
    s().setString(key, v);
}
void Prefs::DeleteAll() {
    s().deleteAll();
}
void Prefs::Save() {
    s().save();
}

}  // namespace zv
