/*
 * Turns each event into one log line and, when a file is set, one JSON line appended to it. The
 * public calls all pass through write(), which counts and logs before it tries the file, so a file
 * that cannot be opened loses neither the count nor the log line.
 */
#include "platform/services/analytics.h"

#include <fcntl.h>
#include <unistd.h>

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
    // A new path may report its own first failure.
    g_failed = false;
}

// hasLevel keeps level 0 apart from no level: levelStart(0) logs "analytics: level_start level 0",
// while event("x") logs "analytics: custom x".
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
    // The player's own events: owner-only, whatever the umask.
    const int fd = ::open(g_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (!g_failed) log("analytics: cannot append to " + g_file);
        g_failed = true;
        return;
    }
    const std::string s = j.dump() + "\n";
    // A write may take only part of the line, so the loop goes on from the bytes already written.
    for (size_t done = 0; done < s.size();) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0) break;  // a full disk drops the event; the game goes on
        done += static_cast<size_t>(n);
    }
    ::close(fd);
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
