/*
 * Rewrites JSON content files into one fixed layout, or reports which of them differ from it. Each
 * text is checked with the scene reader's parser, parsed again into a document that keeps the key
 * order, and laid out recursively: a value goes on one line if it fits, otherwise it is split one
 * entry per line. The directory pass compares the result with the bytes on disk, so a file already
 * in the layout is not written.
 */
#include "platform/scene/content_format.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/scene/scene_manager.h"
#include "platform/scene/value.h"

namespace zv {

namespace {
using Json = nlohmann::ordered_json;
constexpr size_t kWidth = 110;

std::string oneLine(const Json& j) {
    if (j.is_object()) {
        if (j.empty()) return "{}";
        std::string s = "{";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) s += ", ";
            first = false;
            s += Json(it.key()).dump() + ": " + oneLine(it.value());
        }
        return s + "}";
    }
    if (j.is_array()) {
        if (j.empty()) return "[]";
        std::string s = "[";
        for (size_t i = 0; i < j.size(); ++i)
            s += (i ? ", " : "") + oneLine(j[i]);
        return s + "]";
    }
    return j.dump(-1, ' ', false, Json::error_handler_t::strict);
}

// `used` is how many columns the line already holds before this value.
void emit(const Json& j, size_t indent, size_t used, std::string& out) {
    std::string flat = oneLine(j);
    // A string or number cannot be split, so it is written even when it runs past the width.
    if ((!j.is_object() && !j.is_array()) || used + flat.size() <= kWidth) {
        out += flat;
        return;
    }
    const std::string pad(indent + 2, ' ');
    const bool obj = j.is_object();
    out += obj ? "{\n" : "[\n";
    size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
        out += pad;
        // In a top-level object, two spaces and `"objects": ` take 13 columns and the reserved
        // comma one more, so a value of up to 96 characters stays on that line.
        size_t at = pad.size();
        if (obj) {
            std::string key = Json(it.key()).dump() + ": ";
            out += key;
            at += key.size();
        }
        emit(it.value(), indent + 2, at + 1, out);  // + 1 for the comma that may follow
        out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + (obj ? "}" : "]");
}
}  // namespace

bool formatContent(const std::string& text, const std::string& label, std::string& out, std::string& err) {
    // The scene reader's parse first: the same messages, and its depth limit keeps the recursive layout
    // below (and the document's own recursion) off a file nested deep enough to exhaust the stack.
    Value checked;
    if (!parseJson(text, label, checked, err)) return false;
    Json j;
    try {
        j = Json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        err = label + ": not valid JSON (" + e.what() + ")";
        return false;
    }
    out.clear();
    emit(j, 0, 0, out);
    out += "\n";
    return true;
}

int formatContentDir(const std::string& contentDir, bool check, std::string& report) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    // An error ends the walk, but the files found so far are still handled, and the error is added
    // to the report and the count at the end.
    for (auto it = fs::recursive_directory_iterator(contentDir, ec); !ec && it != fs::end(it);
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    int bad = 0;
    for (auto& f : files) {
        std::string label = fs::relative(f, contentDir).string(), text, out, err;
        if (!readTextFile(f.string(), text)) {
            report += label + ": cannot read\n";
            ++bad;
            continue;
        }
        if (!formatContent(text, label, out, err)) {
            report += err + "\n";
            ++bad;
            continue;
        }
        if (out == text) continue;
        if (check) {
            report += label + ": not in the canonical layout (scripts/format-content fixes it)\n";
            ++bad;
        } else {
            // Binary mode matches how the file was read, so line endings are not translated and
            // the next comparison with `out` is exact.
            std::ofstream(f, std::ios::binary) << out;
            report += label + ": formatted\n";
        }
    }
    if (ec) {
        report += contentDir + ": " + ec.message() + "\n";
        ++bad;
    }
    return bad;
}

}  // namespace zv
