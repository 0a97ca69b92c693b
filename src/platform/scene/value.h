#pragma once
// A scene file's values as the loader reads them, and where they came from (for error messages).
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

class Object;

// A scene value as read from a file: null, bool, number, string, array or object.
struct Value {
    enum Kind { Null, Bool, Number, String, Array, Map };
    Kind kind = Null;
    bool b = false;
    double num = 0;
    std::string str;
    std::vector<Value> arr;
    std::vector<std::pair<std::string, Value>> map;

    // Out of line: clang instantiates the members' destructors where the class is still incomplete.
    Value();
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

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

// Content is a dozen levels deep; far deeper would exhaust the stack of everything that walks the tree.
constexpr int kMaxJsonDepth = 128;

// JSON text to a value; false with "label: not valid JSON (at line ...)" on bad text, a number beyond a
// double, or arrays and objects nested deeper than kMaxJsonDepth.
bool parseJson(const std::string& text, const std::string& label, Value& out, std::string& err);

}  // namespace zv
