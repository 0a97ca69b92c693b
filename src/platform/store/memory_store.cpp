/*
 * Implements the store interface over an in-memory map, so values last as long as the object.
 * Setters go through slot, which creates or retypes an entry, and typed getters go through find,
 * which also checks the kind.
 */
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/store/store.h"

namespace zv {

namespace {

// forEach casts these to StoreEntry::Kind by number, so the two enums must keep matching values.
enum class Kind { Int, Float, Text };

// kind tells which field is current; the other numeric field may still hold a value from an
// earlier type.
struct Value {
    Kind kind = Kind::Int;
    int i = 0;
    float f = 0.0f;
    std::string s;
};

class MemoryStore final : public Store {
  public:
    // Ignores the type: after setInt, this is true although getFloat on the same key returns its
    // default.
    bool hasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }

    int getInt(std::string_view key, int def) const override {
        const Value* v = find(key, Kind::Int);
        return v ? v->i : def;
    }
    void setInt(std::string_view key, int v) override {
        Value& e = slot(key, Kind::Int);
        e.i = v;
    }

    float getFloat(std::string_view key, float def) const override {
        const Value* v = find(key, Kind::Float);
        return v ? v->f : def;
    }
    void setFloat(std::string_view key, float v) override {
        Value& e = slot(key, Kind::Float);
        e.f = v;
    }

    std::string getString(std::string_view key, std::string_view def) const override {
        const Value* v = find(key, Kind::Text);
        return v ? v->s : std::string(def);
    }
    void setString(std::string_view key, std::string_view v) override {
        Value& e = slot(key, Kind::Text);
        e.s.assign(v);
    }

    void deleteKey(std::string_view key) override {
        auto it = values_.find(key);
        if (it != values_.end()) values_.erase(it);
    }
    void deleteAll() override { values_.clear(); }
    void forEach(const std::function<void(const StoreEntry&)>& fn) const override {
        for (auto& [k, v] : values_)
            fn({k, static_cast<StoreEntry::Kind>(v.kind), v.i, v.f, v.s});
    }
    // With nothing behind the map, every set is already complete and neither call has work to do.
    void save() override {}
    void commitFrame() override {}

  private:
    // A key of another type reads as missing: the caller gets its default.
    const Value* find(std::string_view key, Kind kind) const {
        auto it = values_.find(key);
        return it != values_.end() && it->second.kind == kind ? &it->second : nullptr;
    }

    // Existing keys are found without building a std::string, so steady sets never allocate.
    Value& slot(std::string_view key, Kind kind) {
        // Setting a key as another type replaces it: after setInt then setFloat, getInt returns
        // its default.
        auto it = values_.find(key);
        if (it == values_.end()) it = values_.emplace(std::string(key), Value{}).first;
        Value& v = it->second;
        if (v.kind != kind && v.kind == Kind::Text) v.s = std::string();  // a replaced text frees its bytes
        v.kind = kind;
        return v;
    }

    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace

std::unique_ptr<Store> makeMemoryStore() {
    return std::make_unique<MemoryStore>();
}

}  // namespace zv
