/*
 * Converts parsed scene values into typed fields and formats them as text again. Each read checks
 * the value's kind first, assigns `out` only on success, and otherwise returns false with a
 * message in `err`. Those messages don't say where the value stood; LoadContext::where supplies
 * that. References are read as paths by readRefPath, and deferRef queues a path with a callback
 * that takes the object.
 */
#include "platform/scene/codecs.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/gui.h"

namespace zv {

// The article is included because the names are placed straight after "got" in messages. A Map
// falls to the default and is called "an object".
const char* Value::kindName() const {
    switch (kind) {
        case Null:
            return "null";
        case Bool:
            return "a bool";
        case Number:
            return "a number";
        case String:
            return "a string";
        case Array:
            return "an array";
        default:
            return "an object";
    }
}

// The location is recorded now, since the context's object, component and field describe only the
// place being loaded, and a later failure must still name this one.
void LoadContext::deferRef(std::string path, std::function<bool(Object*, std::string&)> bind) {
    deferred.push_back({std::move(path), where(), std::move(bind)});
}

// Empty parts are left out, so an error at file level gives just the file, and a full one reads
// like: level.json: object 'Car' component 'Light' field 'range'.
std::string LoadContext::where() const {
    std::string w = file;
    if (!objectPath.empty()) w += ": object '" + objectPath + "'";
    if (!component.empty()) w += " component '" + component + "'";
    if (!field.empty()) w += " field '" + field + "'";
    return w;
}

namespace {
bool expect(const Value& v, Value::Kind k, const char* what, std::string& err) {
    if (v.kind == k) return true;
    err = std::string("expected ") + what + ", got " + v.kindName();
    return false;
}

// Accepts minN to n numbers and leaves the slots past the array's end untouched, so a caller with
// optional elements must preset them. A bad element fails after earlier ones were written, which
// is why callers pass a local array. For 3 to 4 numbers and an array of two, the message is
// "expected an array of 3 to 4 numbers, got 2 elements".
bool readFloats(const Value& v, float* out, size_t n, size_t minN, std::string& err) {
    if (v.kind != Value::Array || v.arr.size() < minN || v.arr.size() > n) {
        err = "expected an array of " + std::to_string(minN == n ? n : minN) +
              (minN == n ? "" : " to " + std::to_string(n)) + " numbers, got " +
              (v.kind == Value::Array ? std::to_string(v.arr.size()) + " elements" : v.kindName());
        return false;
    }
    for (size_t i = 0; i < v.arr.size(); ++i) {
        if (v.arr[i].kind != Value::Number) {
            err = "element " + std::to_string(i) + ": expected a number, got " + v.arr[i].kindName();
            return false;
        }
        out[i] = static_cast<float>(v.arr[i].num);
    }
    return true;
}

std::string fmt(float f) {
    char b[32];
    // Six significant digits without trailing zeros: 0.5 stays "0.5", 1234567 becomes
    // "1.23457e+06".
    std::snprintf(b, sizeof b, "%g", f);
    return b;
}
}  // namespace

bool FieldCodec<bool>::read(const Value& v, bool& out, LoadContext&, std::string& err) {
    if (!expect(v, Value::Bool, "a bool", err)) return false;
    out = v.b;
    return true;
}

bool FieldCodec<int>::read(const Value& v, int& out, LoadContext&, std::string& err) {
    if (!expect(v, Value::Number, "an integer", err)) return false;
    // Must come before the cast, which is undefined for a double outside int's range. 3.0 passes
    // and 2.5 does not; NaN fails the first comparison because it never equals itself.
    if (v.num != std::floor(v.num) || v.num < -2147483648.0 || v.num > 2147483647.0) {
        err = "expected an integer, got " + fmt(static_cast<float>(v.num));
        return false;
    }
    out = static_cast<int>(v.num);
    return true;
}

bool FieldCodec<float>::read(const Value& v, float& out, LoadContext&, std::string& err) {
    if (!expect(v, Value::Number, "a number", err)) return false;
    out = static_cast<float>(v.num);
    return true;
}
std::string FieldCodec<float>::print(float v) {
    return fmt(v);
}

bool FieldCodec<std::string>::read(const Value& v, std::string& out, LoadContext&, std::string& err) {
    if (!expect(v, Value::String, "a string", err)) return false;
    out = v.str;
    return true;
}

bool FieldCodec<Vec3>::read(const Value& v, Vec3& out, LoadContext&, std::string& err) {
    float f[3];
    if (!readFloats(v, f, 3, 3, err)) return false;
    out = {f[0], f[1], f[2]};
    return true;
}
std::string FieldCodec<Vec3>::print(Vec3 v) {
    return "(" + fmt(v.x) + ", " + fmt(v.y) + ", " + fmt(v.z) + ")";
}

bool FieldCodec<Vec2>::read(const Value& v, Vec2& out, LoadContext&, std::string& err) {
    float f[2];
    if (!readFloats(v, f, 2, 2, err)) return false;
    out = {f[0], f[1]};
    return true;
}
std::string FieldCodec<Vec2>::print(Vec2 v) {
    return "(" + fmt(v.x) + ", " + fmt(v.y) + ")";
}

bool FieldCodec<Color>::read(const Value& v, Color& out, LoadContext&, std::string& err) {
    // Alpha is preset because it may be omitted: [1, 0, 0] reads as opaque red.
    float f[4] = {1, 1, 1, 1};
    if (!readFloats(v, f, 4, 3, err)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}
std::string FieldCodec<Color>::print(Color v) {
    return "(" + fmt(v.r) + ", " + fmt(v.g) + ", " + fmt(v.b) + ", " + fmt(v.a) + ")";
}

bool FieldCodec<Rect>::read(const Value& v, Rect& out, LoadContext&, std::string& err) {
    float f[4];
    if (!readFloats(v, f, 4, 4, err)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}
std::string FieldCodec<Rect>::print(const Rect& r) {
    return "(" + fmt(r.x) + ", " + fmt(r.y) + ", " + fmt(r.width) + ", " + fmt(r.height) + ")";
}

bool readRefPath(const Value& v, std::string& path, std::string& err) {
    // "@Hud/Score" yields "Hud/Score". A lone "@" or a string without it falls through to the
    // error below.
    if (v.kind == Value::String && v.str.size() > 1 && v.str[0] == '@') {  // the one-line form "@Path/To"
        path = v.str.substr(1);
        return true;
    }
    const Value* r = v.kind == Value::Map ? v.member("ref") : nullptr;
    if (!r || r->kind != Value::String || r->str.empty()) {
        err = std::string("expected a reference \"@Path/To/Object\" or {\"ref\": \"Path/To/Object\"}, got ") +
              v.kindName();
        return false;
    }
    // Reaching this point means `v` is a Map. Refusing other keys turns a typing slip into an
    // error; "component" is allowed, but its value is not read here.
    for (auto& [k, _] : v.map)
        if (k != "ref" && k != "component") {
            err = "unknown key '" + k + "' in a reference";
            return false;
        }
    path = r->str;
    return true;
}

}  // namespace zv
