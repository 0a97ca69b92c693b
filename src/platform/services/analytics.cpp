#include "platform/services/analytics.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/loop/time.h"
#include "platform/object/engine.h"
#include "platform/services/log.h"

namespace zv {

namespace {
std::string g_file;
bool g_failed = false;  // said once, then quiet
}  // namespace

void Analytics::setFile(std::string path) {
    g_file = std::move(path);
    g_failed = false;
}

void Analytics::write(std::string_view kind, std::string_view name, int level, bool hasLevel) {
    ++count_;
    std::string line = "analytics: " + std::string(kind);
    if (!name.empty()) line += " " + std::string(name);
    if (hasLevel) line += " level " + std::to_string(level);
    log(line);
    if (g_file.empty()) return;
    nlohmann::json j;
    j["event"] = kind;
    if (!name.empty()) j["name"] = name;
    if (hasLevel) j["level"] = level;
    if (Engine::exists()) j["t"] = Time::time();
    std::FILE* f = std::fopen(g_file.c_str(), "a");
    if (!f) {
        if (!g_failed) log("analytics: cannot append to " + g_file);
        g_failed = true;
        return;
    }
    std::string s = j.dump() + "\n";
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
}

void Analytics::levelStart(int level) {
    write("level_start", {}, level, true);
}
void Analytics::levelComplete(int level) {
    write("level_complete", {}, level, true);
}
void Analytics::event(std::string_view name) {
    write("custom", name, 0, false);
}

}  // namespace zv
