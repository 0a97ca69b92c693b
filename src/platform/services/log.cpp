#include "platform/services/log.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace zv {

namespace {

// A line's place in an endless stream of text; the buffer holds the stream's last kKeptBytes, and a
// line never wraps round the buffer's end (the rest of the buffer is skipped instead), so each kept
// line is one contiguous view.
struct Slot {
    std::uint64_t start;
    std::uint32_t size;
};

struct History {
    char text[Log::kKeptBytes];
    Slot slots[Log::kKeptLines];
    size_t first = 0;  // oldest slot
    size_t count = 0;
    std::uint64_t end = 0;  // stream position after the newest line

    std::string_view at(size_t i) const {
        const Slot& s = slots[(first + i) % Log::kKeptLines];
        return {text + s.start % Log::kKeptBytes, s.size};
    }
    void dropOldest() {
        first = (first + 1) % Log::kKeptLines;
        --count;
    }
    void add(std::string_view line) {
        const size_t n = line.size() < Log::kLongestKept ? line.size() : Log::kLongestKept;
        if (end % Log::kKeptBytes + n > Log::kKeptBytes) end += Log::kKeptBytes - end % Log::kKeptBytes;
        const std::uint64_t start = end;
        end += n;
        while (count > 0 && (count == Log::kKeptLines || slots[first].start + Log::kKeptBytes < end))
            dropOldest();
        if (n > 0) std::memcpy(text + start % Log::kKeptBytes, line.data(), n);
        slots[(first + count) % Log::kKeptLines] = {start, static_cast<std::uint32_t>(n)};
        ++count;
    }
};

History& history() {
    static History h;  // static storage: made before the first frame, never grown
    return h;
}
bool g_echo = false;
std::mutex g_mutex;  // the ad network's handlers log from their own thread

}  // namespace

void log(std::string_view line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    history().add(line);
    if (g_echo) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

void Log::setEcho(bool on) {
    g_echo = on;
}
std::vector<std::string> Log::lines() {
    std::lock_guard<std::mutex> lock(g_mutex);
    const History& h = history();
    std::vector<std::string> out;
    out.reserve(h.count);
    for (size_t i = 0; i < h.count; ++i)
        out.emplace_back(h.at(i));
    return out;
}
void Log::clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    History& h = history();
    h.first = h.count = 0;
    h.end = 0;
}
bool Log::contains(std::string_view needle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const History& h = history();
    for (size_t i = 0; i < h.count; ++i)
        if (h.at(i).find(needle) != std::string_view::npos) return true;
    return false;
}
size_t Log::count(std::string_view exactLine) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const History& h = history();
    size_t n = 0;
    for (size_t i = 0; i < h.count; ++i)
        if (h.at(i) == exactLine) ++n;
    return n;
}

}  // namespace zv
