#include "platform/services/log.h"

#include <cstdio>
#include <mutex>

namespace zv {

namespace {
std::vector<std::string>& store() {
    static std::vector<std::string> lines;
    return lines;
}
bool g_echo = false;
std::mutex g_mutex;  // the ad network's handlers log from their own thread
constexpr size_t kMaxKept = 100000;  // a long soak must not grow without bound
}  // namespace

void log(std::string_view line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& s = store();
    if (s.size() >= kMaxKept) s.erase(s.begin(), s.begin() + kMaxKept / 2);
    s.emplace_back(line);
    if (g_echo) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

void Log::setEcho(bool on) {
    g_echo = on;
}
const std::vector<std::string>& Log::lines() {
    return store();
}
void Log::clear() {
    store().clear();
}
bool Log::contains(std::string_view needle) {
    for (auto& l : store())
        if (l.find(needle) != std::string::npos) return true;
    return false;
}
size_t Log::count(std::string_view exactLine) {
    size_t n = 0;
    for (auto& l : store())
        if (l == exactLine) ++n;
    return n;
}

}  // namespace zv
