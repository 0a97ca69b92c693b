#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>

#include "platform/math/math.h"

using namespace zv;

namespace {
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

struct RotationCase {
    Vec3 axis;
    float deg;
    Vec3 in, out;
};

class QuatRotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(QuatRotation, RotatesVectorsAsTheLeftHandedConventionStates) {
    const auto& c = GetParam();
    expectNear(Quat::angleAxis(c.deg, c.axis) * c.in, c.out);
}

INSTANTIATE_TEST_SUITE_P(Table, QuatRotation,
                         ::testing::Values(RotationCase{{0, 1, 0}, 90, {0, 0, 1}, {1, 0, 0}},
                                           RotationCase{{1, 0, 0}, 90, {0, 0, 1}, {0, -1, 0}},
                                           RotationCase{{0, 0, 1}, 90, {1, 0, 0}, {0, 1, 0}},
                                           RotationCase{{0, 1, 0}, -90, {0, 0, 1}, {-1, 0, 0}},
                                           RotationCase{{0, 1, 0}, 180, {1, 0, 0}, {-1, 0, 0}}));

TEST(QuatEuler, AppliesZThenXThenY) {
    // A 90° roll turns right into up; the following 90° yaw leaves up alone.
    Quat q = Quat::euler(0, 90, 90);
    expectNear(q * Vec3{1, 0, 0}, {0, 1, 0});
    // x first then y would move forward differently: pitch down 90 then yaw keeps (0,-1,0).
    expectNear(Quat::euler(90, 90, 0) * Vec3{0, 0, 1}, {0, -1, 0});
    expectNear(Quat::euler(0, 90, 0) * Vec3{0, 0, 1}, {1, 0, 0});
}

TEST(QuatEuler, RoundTripsIntoZeroTo360) {
    const Vec3 cases[] = {{10, 20, 30}, {-10, -20, -30}, {80, 270, 5},
                          {0, 359, 0},  {45, 0, 181},    {300, 100, 200}};
    for (Vec3 e : cases) {
        Quat q = Quat::euler(e);
        Vec3 back = q.eulerAngles();
        for (float v : {back.x, back.y, back.z}) {
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 360);
        }
        // Same rotation (the triple itself may differ for pitches beyond 90°).
        EXPECT_LT(angle(q, Quat::euler(back)), 0.05f) << e.x << " " << e.y << " " << e.z;
    }
    Vec3 e = Quat::euler(-10, -20, -30).eulerAngles();
    expectNear(e, {350, 340, 330}, 1e-2f);
}

TEST(Interpolation, ClampsAndTakesTheShortWay) {
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, 1.5f), 10);
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, -1.0f), 0);
    EXPECT_FLOAT_EQ(lerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
    expectNear(lerp(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 2.0f), {2, 4, 6});
    // Vector slerp: direction by angle, length linearly.
    Vec3 s = slerp(Vec3{1, 0, 0}, Vec3{0, 0, 3}, 0.5f);
    EXPECT_NEAR(s.length(), 2, 1e-4);
    EXPECT_NEAR(s.x, s.z, 1e-4);
    // Quaternion lerp goes the shorter way even when the second is given with the other sign.
    Quat a = Quat::euler(0, 10, 0), b = Quat::euler(0, 30, 0);
    Quat negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_LT(angle(lerp(a, negB, 0.5f), Quat::euler(0, 20, 0)), 0.01f);
}

TEST(Rounding, HalvesGoToEven) {
    const std::pair<float, int> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2},       {-0.5f, 0},     {-1.5f, -2},
                                           {2.4f, 2}, {2.6f, 3}, {1815.5f, 1816}, {1816.5f, 1816}};
    for (auto [in, out] : cases)
        EXPECT_EQ(roundToInt(in), out) << in;
}

// Converting a float with no int of its own is undefined; roundToInt gives NaN 0 and saturates the rest.
TEST(Rounding, ValuesWithoutAnIntAreDefined) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, int> cases[] = {
        {std::nanf(""), 0},       {-std::nanf(""), 0},
        {inf, INT_MAX},           {-inf, INT_MIN},
        {3e9f, INT_MAX},          {-3e9f, INT_MIN},
        {2147483648.0f, INT_MAX}, {2147483520.0f, 2147483520},  // the largest float below 2^31
        {-2147483648.0f, INT_MIN}};
    for (auto [in, out] : cases)
        EXPECT_EQ(roundToInt(in), out) << in;
}

TEST(RandomRange, IntegersExcludeMaxFloatsReachBothEnds) {
    Random::seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::range(40, 50);
        ASSERT_GE(v, 40);
        ASSERT_LT(v, 50);
        seen.insert(v);
        float f = Random::range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(Random::range(5, 5), 5);
    Random::seed(7);
    int first = Random::range(0, 1000000);
    Random::seed(7);
    EXPECT_EQ(Random::range(0, 1000000), first);
}
