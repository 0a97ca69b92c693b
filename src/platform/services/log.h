#pragma once
// The log: plain lines. Echoed to stdout when asked (the headless runner) and kept for tests.
// Only the recent history is kept: the last kKeptLines lines or kKeptBytes of text, whichever is less,
// with a line cut to kLongestKept bytes (the echo prints it whole). The history lives in buffers made
// once, so writing a line allocates nothing and a run of any length holds the same memory.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

void log(std::string_view line);

class Log {
  public:
    static constexpr size_t kKeptLines = 16384;
    static constexpr size_t kKeptBytes = size_t{1} << 20;
    static constexpr size_t kLongestKept = 16384;

    static void setEcho(bool on);
    static std::vector<std::string> lines();  // a copy of the kept lines, oldest first
    static void clear();
    static bool contains(std::string_view needle);
    static size_t count(std::string_view exactLine);
};

}  // namespace zv
