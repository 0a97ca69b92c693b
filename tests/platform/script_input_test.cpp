#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/input/input.h"

using namespace zv;

// A time or a tilt that is not a finite number would carry NaN into every frame after it: the line is
// rejected with its number, whatever spelling strtod accepts.
TEST(ScriptInput, NonFiniteTimesAndTiltsAreRejectedWithTheirLine) {
    const char* bad[] = {"inf press accelerate", "nan press accelerate", "1e999 tilt 0.5",
                         "-nan tilt 0.5",        "1 tilt inf",           "1 tilt nan",
                         "1 tilt -infinity",     "1 tilt 1e39",          "1 tilt -1e39"};
    for (const char* line : bad) {
        ScriptInput s;
        std::string err;
        EXPECT_FALSE(s.parse(std::string("0 press accelerate\n") + line + "\n", "in.txt", err)) << line;
        EXPECT_EQ(err.rfind("in.txt:2: ", 0), 0u) << line << ": " << err;
    }
}

TEST(ScriptInput, ActionsFireInTimeOrderWithTheirValues) {
    ScriptInput s;
    std::string err;
    ASSERT_TRUE(s.parse("2 tilt -0.25\n0.5 press brake  # late comment\n1e-3 tilt 3e38\n", "in.txt", err))
        << err;
    InputState st;
    s.sample(st, 0.01);
    EXPECT_EQ(st.acceleration.x, 3e38f);
    EXPECT_FALSE(st.held[static_cast<int>(Control::Brake)]);
    s.sample(st, 1);
    EXPECT_TRUE(st.held[static_cast<int>(Control::Brake)]);
    s.sample(st, 2);
    EXPECT_EQ(st.acceleration.x, -0.25f);
    EXPECT_EQ(s.pending(), 0u);
}
