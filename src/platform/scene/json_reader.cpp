#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/scene/scene_manager.h"
#include "platform/scene/value.h"

namespace zv {

bool readTextFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

namespace {

Value toValue(const nlohmann::json& j) {
    Value v;
    switch (j.type()) {
        case nlohmann::json::value_t::boolean:
            v.kind = Value::Bool;
            v.b = j.get<bool>();
            break;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            v.kind = Value::Number;
            v.num = j.get<double>();
            break;
        case nlohmann::json::value_t::string:
            v.kind = Value::String;
            v.str = j.get<std::string>();
            break;
        case nlohmann::json::value_t::array:
            v.kind = Value::Array;
            for (auto& e : j)
                v.arr.push_back(toValue(e));
            break;
        case nlohmann::json::value_t::object:
            v.kind = Value::Map;
            for (auto it = j.begin(); it != j.end(); ++it)
                v.map.emplace_back(it.key(), toValue(it.value()));
            break;
        default:
            break;
    }
    return v;
}

}  // namespace

bool parseJson(const std::string& text, const std::string& label, Value& out, std::string& err) {
    try {
        out = toValue(nlohmann::json::parse(text));
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." -> keep from "at line".
        auto at = what.find("at line");
        err = label + ": not valid JSON (" + (at == std::string::npos ? what : what.substr(at)) + ")";
        return false;
    }
}

}  // namespace zv
