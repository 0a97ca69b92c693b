/*
 * Keeps one message and its deadline under a mutex; a newer notify() replaces both, and
 * currentNotice() checks the clock on each call, so nothing has to clear an expired text.
 */
#include "platform/services/notice.h"

#include <chrono>
#include <mutex>

#include "platform/services/log.h"

namespace zv {

namespace {
std::mutex g_mutex;
std::string g_text;
std::chrono::steady_clock::time_point g_until;  // real time: a paused game still shows it
}  // namespace

void notify(std::string_view text, double seconds) {
    // Logged before locking, so this mutex is not held while the log takes its own.
    log("notice: " + std::string(text));
    std::lock_guard<std::mutex> l(g_mutex);
    g_text = text;
    g_until =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
}

std::string currentNotice() {
    std::lock_guard<std::mutex> l(g_mutex);
    if (g_text.empty() || std::chrono::steady_clock::now() >= g_until) return {};
    return g_text;
}

}  // namespace zv
