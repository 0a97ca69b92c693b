#pragma once
// Typed saved-progress keys. The game declares each key once (name as stored, type, first-run value);
// the declaration registers it, so `--pref`, `--watch key:` and the tests know its type without
// knowing the game.
#include <string>
#include <string_view>
#include <vector>

namespace zv {

enum class KeyType { Int, Float, Text };

struct KeyInfo {
    std::string name;
    KeyType type;
    bool hasFirstRun;  // false: nothing writes a first-run value, the key stays missing until set
    int firstInt = 0;
    float firstFloat = 0;
    std::string firstText;
};

class KeyRegistry {
  public:
    static void add(KeyInfo k);
    static const KeyInfo* find(std::string_view name);
    static const std::vector<KeyInfo>& all();
};

const char* keyTypeName(KeyType t);

struct NoFirstRun {};
inline constexpr NoFirstRun kNoFirstRun{};

struct IntKey {
    std::string name;
    int firstRun = 0;
    IntKey(std::string n, int first) : name(std::move(n)), firstRun(first) {
        KeyRegistry::add({name, KeyType::Int, true, first, 0, {}});
    }
    IntKey(std::string n, NoFirstRun) : name(std::move(n)) { KeyRegistry::add({name, KeyType::Int, false}); }
};

struct FloatKey {
    std::string name;
    float firstRun = 0;
    FloatKey(std::string n, float first) : name(std::move(n)), firstRun(first) {
        KeyRegistry::add({name, KeyType::Float, true, 0, first, {}});
    }
};

struct TextKey {
    std::string name;
    TextKey(std::string n, NoFirstRun) : name(std::move(n)) {
        KeyRegistry::add({name, KeyType::Text, false});
    }
};

// Numbered keys ("truck1" ... "truck6", "DamageOf0" ...): one declaration, one entry per index.
template <class K>
class KeyFamily {
  public:
    template <class First>
    KeyFamily(const std::string& prefix, int from, int to, First first) : from_(from) {
        for (int i = from; i <= to; ++i)
            keys_.emplace_back(prefix + std::to_string(i), first);
    }
    // Missing for an index outside the family: the caller reads its default.
    const K* at(int i) const {
        return i >= from_ && i < from_ + static_cast<int>(keys_.size()) ? &keys_[i - from_] : nullptr;
    }

  private:
    int from_;
    std::vector<K> keys_;
};

}  // namespace zv
