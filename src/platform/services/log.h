#pragma once
// The log: plain lines. Echoed to stdout when asked (the headless runner) and kept for tests.
#include <string>
#include <string_view>
#include <vector>

namespace zv {

void log(std::string_view line);

class Log {
  public:
    static void setEcho(bool on);
    static const std::vector<std::string>& lines();
    static void clear();
    static bool contains(std::string_view needle);
    static size_t count(std::string_view exactLine);
};

}  // namespace zv
