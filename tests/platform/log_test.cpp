// The log keeps a bounded recent history: the newest lines, whole and in order, whatever the run's length.
#include <gtest/gtest.h>

#include <string>

#include "platform/services/log.h"

using namespace zv;

namespace {
// Line i: its number, then filler of its own letter up to `width` bytes.
std::string numbered(size_t i, size_t width) {
    std::string s = "line " + std::to_string(i) + " ";
    if (s.size() < width) s.append(width - s.size(), static_cast<char>('a' + i % 26));
    return s;
}
}  // namespace

class LogHistory : public ::testing::Test {
  protected:
    void SetUp() override { Log::clear(); }
    void TearDown() override { Log::clear(); }
};

// Widths that bind by line count (short lines), by bytes (long lines), and lines that fill the text
// buffer to an awkward remainder, so a line that would straddle the buffer's end is met.
TEST_F(LogHistory, KeepsTheNewestLinesWholeAndInOrder) {
    struct Case {
        size_t width, written;
    };
    for (Case c : {Case{10, Log::kKeptLines * 3 + 7}, Case{1000, 5000}, Case{4099, 700}, Case{1, 20}}) {
        SCOPED_TRACE(c.width);
        Log::clear();
        for (size_t i = 0; i < c.written; ++i)
            log(numbered(i, c.width));
        const std::vector<std::string> kept = Log::lines();
        ASSERT_FALSE(kept.empty());
        EXPECT_LE(kept.size(), Log::kKeptLines);
        size_t bytes = 0;
        for (const std::string& l : kept)
            bytes += l.size();
        EXPECT_LE(bytes, Log::kKeptBytes);
        if (c.written <= Log::kKeptLines && c.written * c.width <= Log::kKeptBytes) {
            EXPECT_EQ(kept.size(), c.written) << "nothing is dropped while it fits";
        }
        const size_t oldest = c.written - kept.size();
        if (oldest > 0) {  // what is dropped no longer fit: the slots or the text are full, bar a skipped end
            EXPECT_TRUE(kept.size() == Log::kKeptLines || bytes + 3 * c.width >= Log::kKeptBytes)
                << kept.size() << " lines, " << bytes << " bytes";
            EXPECT_EQ(Log::count(numbered(oldest - 1, c.width)), 0u) << "dropped lines are gone";
        }
        for (size_t k = 0; k < kept.size(); ++k)
            ASSERT_EQ(kept[k], numbered(oldest + k, c.width)) << "kept line " << k;
        EXPECT_TRUE(Log::contains(numbered(c.written - 1, c.width)));
        EXPECT_EQ(Log::count(numbered(oldest, c.width)), 1u);
    }
}

TEST_F(LogHistory, AnOverlongLineIsCutAndTheLinesAroundItSurvive) {
    log("before");
    log(std::string(Log::kLongestKept * 3, 'x') + "tail");
    log("after");
    const std::vector<std::string> kept = Log::lines();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0], "before");
    EXPECT_EQ(kept[1], std::string(Log::kLongestKept, 'x'));
    EXPECT_EQ(kept[2], "after");
    EXPECT_EQ(Log::count(""), 0u);
    log("");
    EXPECT_EQ(Log::count(""), 1u) << "an empty line is a line";
}
