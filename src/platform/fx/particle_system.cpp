/*
 * Simulates a fixed pool of particles on the CPU and answers where each one is, how big and in
 * what colour. Enabling a system lists it for drawing, empties it and may start it; after that
 * update() passes the frame time to simulate(), which ages and moves the live particles, then
 * emits new ones through spawn(). Live particles fill the front of the pool, so indices given to
 * the accessors hold only until the next step.
 */
#include "platform/fx/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/loop/time.h"
#include "platform/scene/registry.h"

namespace zv {

namespace {

std::vector<Handle> g_systems;
constexpr float kPi = 3.14159265358979f;
constexpr float kRound = 1e-4f;  // particles: 20 a second for 0.5 s in frames of 1/60 is 10, not 9.9999

// A unit vector within `spreadDeg` of the unit vector `axis`, from two numbers in [0, 1].
Vec3 inCone(Vec3 axis, float spreadDeg, float u, float v) {
    // At 180 degrees cosMax is -1, so c covers -1 to 1 and the cone becomes the whole sphere;
    // spawn() relies on this for its start offsets.
    const float cosMax = std::cos(std::clamp(spreadDeg, 0.0f, 180.0f) * kPi / 180);
    const float c = 1 - u * (1 - cosMax);  // uniform over the cap's area
    const float s = std::sqrt(std::max(0.0f, 1 - c * c));
    const float phi = 2 * kPi * v;
    // Any two axes at right angles to `axis`.
    Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    // The helper switches to x when the axis is nearly vertical, as a cross product of
    // near-parallel vectors is close to zero and can't be normalised reliably.
    Vec3 a = cross(axis, helper).normalized();
    Vec3 b = cross(axis, a);
    return axis * c + a * (s * std::cos(phi)) + b * (s * std::sin(phi));
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

const std::vector<Handle>& ParticleSystem::enabledSystems() {
    return g_systems;
}

void ParticleSystem::awake() {
    // Its own generator: particles never draw from (and so never shift) the game's random sequence.
    rng_ = 0x9E3779B9u ^ (handle().slot * 0x85EBCA6Bu);
    // Xorshift never leaves zero: every draw would return 0.
    if (rng_ == 0) rng_ = 1;
    reservePool();
}

void ParticleSystem::reservePool() {
    const size_t n = static_cast<size_t>(std::max(maxParticles, 0));
    // An unchanged size leaves the store alone, so the calls from play() and emit() normally
    // allocate nothing.
    if (pool_.size() != n) pool_.assign(n, Particle{});
    live_ = std::min(live_, static_cast<int>(n));
}

void ParticleSystem::onEnable() {
    trackEnabled(g_systems, handle());
    clear();
    playing_ = false;
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
    untrackEnabled(g_systems, handle());
    playing_ = false;
    clear();
}

void ParticleSystem::play() {
    reservePool();
    playing_ = true;
    cycleTime_ = 0;
    owed_ = 0;
    burstDue_ = true;
}

void ParticleSystem::stop() {
    playing_ = false;
}

void ParticleSystem::clear() {
    live_ = 0;
}

float ParticleSystem::random01() {
    // xorshift32
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::spawn() {
    if (live_ >= static_cast<int>(pool_.size())) return;
    Particle& p = pool_[static_cast<size_t>(live_++)];
    Vec3 axis = direction.sqrLength() > 0 ? direction.normalized() : Vec3{0, 1, 0};
    const float u = random01(), v = random01();
    Vec3 dir = inCone(axis, spread, u, v);
    Vec3 at = offset;
    if (radius > 0) {
        // Volume grows with the cube of the radius, so the cube root spreads births evenly: a draw
        // of 0.125 lands at half the radius.
        const float r = radius * std::cbrt(random01());
        at += inCone(Vec3{0, 1, 0}, 180, random01(), random01()) * r;
    }
    const float s = speed * (1 - speedRandom * random01());
    p.age = 0;
    // The floor keeps age / life in size() and colorOf() from dividing by zero. With lifetime 0.6
    // and lifetimeRandom 0.5, lives fall between 0.3 and 0.6 seconds.
    p.life = std::max(lifetime * (1 - lifetimeRandom * random01()), 1e-4f);
    if (worldSpace) {
        const Transform& t = transform();
        p.position = t.position() + t.transformDirection(at);
        p.velocity = t.transformDirection(dir) * s;
    } else {
        p.position = at;
        p.velocity = dir * s;
    }
}

void ParticleSystem::emit(int n) {
    reservePool();
    for (int i = 0; i < n; ++i)
        spawn();
}

void ParticleSystem::update() {
    simulate(Time::deltaTime());
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age and move the live ones; the dead swap with the last live one (order is not drawn on).
    Vec3 fall{0, -gravity * dt, 0};
    // Local particles need gravity in the emitter's axes, so that they still fall towards the
    // world's down when the emitter is tilted.
    if (!worldSpace) fall = transform().inverseTransformDirection(fall);
    for (int i = 0; i < live_;) {
        Particle& p = pool_[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.life) {
            // The index stays put, because the particle just moved into this slot has not been
            // aged yet.
            p = pool_[static_cast<size_t>(--live_)];
            continue;
        }
        p.velocity += fall;
        p.position += p.velocity * dt;
        ++i;
    }
    // Emission comes after ageing, so newborns show at age 0 where they were born. Stopped systems
    // still reach this point, which lets their last particles die out.
    if (!playing_) return;
    if (burstDue_) {
        burstDue_ = false;
        for (int i = 0; i < burst; ++i)
            spawn();
    }
    const float cycle = std::max(duration, 1e-3f);
    float step = dt;
    // A one-shot emits only up to the end of its cycle.
    if (!looping) step = std::min(dt, std::max(0.0f, cycle - cycleTime_));
    // Fractions carry over: 20 a second at 1/60 s owes a third of a particle each frame, so one is
    // born every third frame.
    owed_ += rate * step;
    while (owed_ >= 1 - kRound) {
        // The debt is paid even when the pool is full, so no backlog bursts out once room appears.
        owed_ -= 1;
        spawn();
    }
    cycleTime_ += dt;
    if (cycleTime_ >= cycle) {
        if (!looping) {
            playing_ = false;
            return;
        }
        // Keeps the overshoot, so cycles don't drift: 1.05 s into a 1 s cycle continues at 0.05.
        cycleTime_ = std::fmod(cycleTime_, cycle);
        burstDue_ = true;  // at the next frame, which starts the new cycle
    }
}

Vec3 ParticleSystem::worldPosition(int i) const {
    const Vec3 p = particle(i).position;
    // Local positions go through the transform as it is now, which is what makes them ride along
    // with the emitter.
    return worldSpace ? p : transform().transformPoint(p);
}

float ParticleSystem::size(int i) const {
    const Particle& p = particle(i);
    return startSize + (endSize - startSize) * std::clamp(p.age / p.life, 0.0f, 1.0f);
}

Color ParticleSystem::colorOf(int i) const {
    const Particle& p = particle(i);
    return mix(color, endColor, std::clamp(p.age / p.life, 0.0f, 1.0f));
}

ZV_COMPONENT(ParticleSystem) {
    ZV_FIELDS(playOnAwake, looping, duration, rate, burst, maxParticles, lifetime, lifetimeRandom, speed,
              speedRandom, direction, spread, offset, radius, gravity, startSize, endSize, color, endColor,
              worldSpace, additive);
}

}  // namespace zv
