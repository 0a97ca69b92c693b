#pragma once
// Analytics events: logged, and appended as JSON lines to a file in the data directory.
#include <string>
#include <string_view>

namespace zv {

class Analytics {
  public:
    // Empty: log only.
    static void setFile(std::string path);
    static void levelStart(int level);
    static void levelComplete(int level);
    static void event(std::string_view name);
    static int count() { return count_; }

  private:
    static void write(std::string_view kind, std::string_view name, int level, bool hasLevel);
    static inline int count_ = 0;
};

}  // namespace zv
