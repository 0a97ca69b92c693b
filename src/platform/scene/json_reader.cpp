#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/scene/scene_manager.h"
#include "platform/scene/value.h"

namespace zv {

Value::Value() = default;
Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

bool readTextFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

namespace {

// "at line L, column C" of a byte offset, both from 1.
std::string lineAndColumn(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "at line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// Offset of the bracket that first opens level `limit + 1`; the text up to it parsed, so strings are
// well formed there.
size_t firstTooDeep(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

// Builds the Value with its own stack: nothing recurses per level of nesting, and a file nested deeper than
// kMaxJsonDepth stops the parse before anything that deep exists (the Value's destructor and every walker
// of the tree recurse, so the tree itself must stay shallow).
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit ValueBuilder(Value& root) : root_(root) {}

    bool tooDeep = false;
    std::string error;  // from the parser, without its "[json.exception...]" prefix
    size_t errorOffset = 0;

    bool null() override { return put(Value{}); }
    bool boolean(bool b) override {
        Value v;
        v.kind = Value::Bool;
        v.b = b;
        return put(std::move(v));
    }
    bool number_integer(number_integer_t n) override { return number(static_cast<double>(n)); }
    bool number_unsigned(number_unsigned_t n) override { return number(static_cast<double>(n)); }
    bool number_float(number_float_t n, const string_t&) override { return number(n); }
    bool string(string_t& s) override {
        Value v;
        v.kind = Value::String;
        v.str = std::move(s);
        return put(std::move(v));
    }
    bool binary(binary_t&) override { return false; }  // JSON text has none
    bool start_object(std::size_t) override { return open(Value::Map); }
    bool key(string_t& k) override {
        keys_.back() = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t offset, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        error = e.what();
        if (auto id = error.find("] "); error.rfind("[json.exception.", 0) == 0 && id != std::string::npos)
            error = error.substr(id + 2);
        errorOffset = offset >= token.size() ? offset - token.size() : 0;  // `offset` is past the token
        return false;
    }

  private:
    bool number(double d) {
        Value v;
        v.kind = Value::Number;
        v.num = d;
        return put(std::move(v));
    }
    bool open(Value::Kind k) {
        if (static_cast<int>(open_.size()) >= kMaxJsonDepth) {
            tooDeep = true;
            return false;
        }
        open_.emplace_back();
        open_.back().kind = k;
        keys_.emplace_back();
        return true;
    }
    bool close() {
        Value v = std::move(open_.back());
        open_.pop_back();
        keys_.pop_back();
        if (v.kind == Value::Map) keepLastOfEachKey(v);
        return put(std::move(v));
    }
    // A key written twice keeps its first place and its last value, as the JSON library's own documents do.
    static void keepLastOfEachKey(Value& m) {
        if (m.map.size() < 2) return;
        std::unordered_map<std::string_view, size_t> first;
        std::vector<bool> repeated(m.map.size());
        bool any = false;
        for (size_t i = 0; i < m.map.size(); ++i) {
            auto [at, fresh] = first.try_emplace(m.map[i].first, i);
            if (fresh) continue;
            m.map[at->second].second = std::move(m.map[i].second);
            repeated[i] = any = true;
        }
        if (!any) return;
        size_t out = 0;
        for (size_t i = 0; i < m.map.size(); ++i)
            if (!repeated[i]) {
                if (out != i) m.map[out] = std::move(m.map[i]);
                ++out;
            }
        m.map.resize(out);
    }
    bool put(Value v) {
        if (open_.empty()) {
            root_ = std::move(v);
        } else if (open_.back().kind == Value::Array) {
            open_.back().arr.push_back(std::move(v));
        } else {
            open_.back().map.emplace_back(std::move(keys_.back()), std::move(v));
        }
        return true;
    }

    Value& root_;
    std::vector<Value> open_;  // the arrays and objects being filled, outermost first
    std::vector<std::string> keys_;  // per open object, the key of the value that comes next
};

}  // namespace

bool parseJson(const std::string& text, const std::string& label, Value& out, std::string& err) {
    Value doc;
    ValueBuilder b(doc);
    if (nlohmann::json::sax_parse(text, &b)) {
        out = std::move(doc);
        return true;
    }
    if (b.tooDeep) {
        err = label + ": not valid JSON (" + lineAndColumn(text, firstTooDeep(text, kMaxJsonDepth)) +
              ": arrays and objects nested deeper than " + std::to_string(kMaxJsonDepth) + " levels)";
    } else if (auto at = b.error.find("at line"); at != std::string::npos) {
        // "parse error at line 3, column 5: ..." -> keep from "at line".
        err = label + ": not valid JSON (" + b.error.substr(at) + ")";
    } else {
        // A number too large for a double ("number overflow parsing '1e999'") carries no place.
        err = label + ": not valid JSON (" + lineAndColumn(text, b.errorOffset) + ": " + b.error + ")";
    }
    return false;
}

}  // namespace zv
