/*
 * Does the vector and quaternion arithmetic, angle and interpolation helpers, rounding and seeded
 * random numbers. Angles pass in and out in degrees and become radians only around the
 * trigonometric calls. Rotations are built through angleAxis and combined by the quaternion
 * product, whose right-hand factor acts first. Interpolation clamps t to 0..1. The random draws
 * share one generator state, so their order decides the values.
 */
#include "platform/math/math.h"

#include <algorithm>
#include <climits>

namespace zv {

// Too short a vector gives exactly zero rather than a noisy direction; lookRotation relies on that
// to detect a missing forward.
Vec3 Vec3::normalized() const {
    float l = length();
    if (l < 1e-5f) return zero();
    return *this / l;
}

Quat Quat::angleAxis(float deg, Vec3 axis) {
    Vec3 a = axis.normalized();
    float h = deg * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
    Quat qx = angleAxis(xDeg, Vec3::right());
    Quat qy = angleAxis(yDeg, Vec3::up());
    Quat qz = angleAxis(zDeg, Vec3::forward());
    // Turns about z first, then x, then y; eulerAngles inverts exactly this order.
    return qy * qx * qz;
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return identity();
    return {x / l, y / l, z / l, w / l};
}

static float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    // fmod keeps the sign, so -30 becomes 330. A tiny negative plus 360 can round to 360 itself,
    // which the next line brings to 0.
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 Quat::eulerAngles() const {
    // Inverse of q = qy * qx * qz: the rotation matrix's m12 = -sin(x).
    Quat q = normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can push the sine just past 1, where asin would return NaN.
    sinX = clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sinX) > 0.99999f) {
        // Gimbal lock: put all of the remaining rotation into y.
        ex = std::copysign(90.0f, sinX);
        // With z taken as 0, these arguments are sin(y) and cos(y).
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * kRad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sinX) * kRad2Deg;
        // Both arguments carry the factor cos(x), positive in this branch, so it cancels and atan2
        // keeps the right quadrant.
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kRad2Deg;
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
    }
    return {wrap360(ex), wrap360(ey), wrap360(ez)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() < 1e-10f) return identity();
    Vec3 r = cross(up, f);
    if (r.sqrLength() < 1e-10f) r = cross(Vec3::right() * -1.0f, f) * -1.0f;  // forward parallel to up
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Columns are r, u, f; convert the rotation matrix to a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times a component known not to be small. A half turn about y has
    // trace -1 and m11 = 1, so the third branch gets s = 4 and y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates without building a matrix; q must be of unit length. 90 degrees about y takes (0, 0, 1)
// to (1, 0, 0).
Vec3 operator*(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

float dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// The absolute value makes q and -q, the same rotation, compare equal, so the result lies in
// 0..180. Near d = 1 acos magnifies rounding errors, so differences under about 0.16 degrees count
// as 0.
float angle(Quat a, Quat b) {
    float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}

// The short way from a to b, in (-180, 180]: from 350 to 10, fmod gives -340 and the result is 20.
float deltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// The result isn't wrapped: halfway from 350 to 10 is 360.
float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * clamp01(t);
}

float moveTowards(float current, float target, float maxDelta) {
    // Returning the target itself once in reach prevents overshoot and lets callers arrive
    // exactly.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + std::copysign(maxDelta, target - current);
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    return a + (b - a) * t;
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = d.length();
    if (len <= maxDelta || len < 1e-9f) return target;
    return current + d / len * maxDelta;
}

// Direction and length are blended separately: halfway from (1, 0, 0) to (0, 3, 0) has length 2 at
// 45 degrees.
Vec3 slerp(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    float la = a.length(), lb = b.length();
    if (la < 1e-6f || lb < 1e-6f) return lerp(a, b, t);
    Vec3 na = a / la, nb = b / lb;
    float d = clamp(dot(na, nb), -1.0f, 1.0f);
    float theta = std::acos(d);
    float len = la + (lb - la) * t;
    if (theta < 1e-5f) return na * len;
    Vec3 axis = cross(na, nb);
    if (axis.sqrLength() < 1e-12f) {
        // Opposite directions: turn about any axis perpendicular to a.
        axis = cross(na, std::fabs(na.x) < 0.9f ? Vec3::right() : Vec3::up());
    }
    Vec3 dir = Quat::angleAxis(theta * t * kRad2Deg, axis) * na;
    return dir * len;
}

Quat lerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    // b and -b are the same rotation; the sign nearer to a takes the shorter way round.
    if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.normalized();
}

Quat slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    float d = dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // sin(theta) nears 0 here and would ruin the division below; over so small an arc the
    // normalized straight blend is nearly the same.
    if (d > 0.9995f) return lerp(a, b, t);
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    float a = angle(from, to);
    // angle reports very close rotations as 0, so this snaps to the target and also avoids
    // dividing by zero.
    if (a < 1e-4f) return to;
    return slerp(from, to, std::min(1.0f, maxDegrees / a));
}

// In the default rounding mode ties go to the even number: 2.5 gives 2, 3.5 gives 4. NaN and
// out-of-range values are handled first because casting them to int is undefined.
int roundToInt(float v) {
    if (std::isnan(v)) return 0;
    float r = std::nearbyint(v);
    // 2^31 is exact as a float; INT_MAX is not, so compare against the first float past the range.
    if (r >= 2147483648.0f) return INT_MAX;
    if (r < -2147483648.0f) return INT_MIN;
    return static_cast<int>(r);
}
float round(float v) {
    return std::nearbyint(v);
}

bool approximately(float a, float b) {
    // The tolerance is relative, with a floor of 8e-6 that applies until the larger magnitude
    // passes 8; at 1000 it is 0.001.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}

// splitmix64: small, fast and identical on every platform, so seeded runs replay exactly.
static uint64_t g_state = 0x2545F4914F6CDD1DULL;

void Random::seed(uint64_t s) {
    // The multiplier is odd, so different seeds give different states.
    g_state = s * 0x9E3779B97F4A7C15ULL + 1;
}

uint64_t Random::next() {
    uint64_t z = (g_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int Random::range(int minInclusive, int maxExclusive) {
    // An empty range returns its lower bound without drawing, leaving the generator's state as it
    // was.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits first, since the span from INT_MIN to INT_MAX doesn't fit an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(next() % span));
}

float Random::value() {
    // The top 24 bits over their largest value, so both 0 and 1 can occur.
    return static_cast<float>((next() >> 40) / static_cast<double>((1ULL << 24) - 1));
}

float Random::range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace zv
