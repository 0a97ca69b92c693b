#pragma once
// The game's facade over the engine's store: the saved-progress keys, by name or by declared key.
#include <string>
#include <string_view>

#include "platform/store/keys.h"

namespace zv {

class Prefs {
  public:
    static bool HasKey(std::string_view key);
    static int GetInt(std::string_view key, int def = 0);
    static void SetInt(std::string_view key, int v);
    static float GetFloat(std::string_view key, float def = 0.0f);
    static void SetFloat(std::string_view key, float v);
    static std::string GetString(std::string_view key, std::string_view def = {});
    static void SetString(std::string_view key, std::string_view v);
    static void DeleteAll();
    static void Save();

    // A declared key can only be read and written as its own type.
    static bool HasKey(const IntKey& k) { return HasKey(k.name); }
    static bool HasKey(const FloatKey& k) { return HasKey(k.name); }
    static bool HasKey(const TextKey& k) { return HasKey(k.name); }
    static int GetInt(const IntKey& k, int def = 0) { return GetInt(k.name, def); }
    static void SetInt(const IntKey& k, int v) { SetInt(k.name, v); }
    static float GetFloat(const FloatKey& k, float def = 0.0f) { return GetFloat(k.name, def); }
    static void SetFloat(const FloatKey& k, float v) { SetFloat(k.name, v); }
    static std::string GetString(const TextKey& k, std::string_view def = {}) {
        return GetString(k.name, def);
    }
    static void SetString(const TextKey& k, std::string_view v) { SetString(k.name, v); }
    // The recurring first-run pattern: a missing key gets its declared first-run value.
    static void InitIfMissing(const IntKey& k) {
        if (!HasKey(k)) SetInt(k, k.firstRun);
    }
    static void InitIfMissing(const FloatKey& k) {
        if (!HasKey(k)) SetFloat(k, k.firstRun);
    }
};

}  // namespace zv
