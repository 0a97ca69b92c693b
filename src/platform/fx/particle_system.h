#pragma once
// Particle effects: flashes, sparks, smoke, fire, explosions. A system emits from its object at a rate and
// in bursts, each particle living its lifetime while it moves at its speed (and falls or rises), grows or
// shrinks and changes colour over its life. Its state is plain data, advanced in the frame update, so a
// headless run reads the same live counts and positions the window draws.
#include <cstdint>
#include <vector>

#include "platform/object/object.h"

namespace zv {

class ParticleSystem : public Component {
  public:
    struct Particle {
        Vec3 position;  // world space, or the emitter's local space when `worldSpace` is off
        Vec3 velocity;  // metres a second, in the same space
        float age = 0;  // seconds
        float life = 1;  // seconds
    };

    bool playOnAwake = true;
    bool looping = true;  // false: one shot of `duration` seconds, then it stops by itself
    float duration = 1;  // seconds of one emission cycle; bursts come at the start of each
    float rate = 20;  // particles a second while playing
    int burst = 0;  // particles at the start of every cycle
    int maxParticles = 64;  // the fixed pool: a full pool emits nothing until one dies
    float lifetime = 0.6f;  // seconds
    float lifetimeRandom = 0;  // 0..1: each life is shortened by up to this fraction
    float speed = 2;  // metres a second at emission
    float speedRandom = 0;  // 0..1: each speed is lowered by up to this fraction
    Vec3 direction{0, 1, 0};  // emitter's local axes
    float spread = 25;  // degrees off `direction`, at most
    Vec3 offset;  // metres along the emitter's axes: where particles are born (a stack's top on a truck)
    float radius = 0;  // metres: particles start anywhere in this sphere around that point
    float gravity = 0;  // metres a second squared downwards; negative rises (smoke, fire)
    float startSize = 0.3f, endSize = 0.3f;  // metres across, over a particle's life
    Color color{1, 0.6f, 0.2f, 1};  // at birth
    Color endColor{1, 0.6f, 0.2f, 0};  // at death
    bool worldSpace = true;  // false: live particles ride along with the emitter
    bool additive = true;  // glows (adds light) rather than covering what is behind (smoke)

    // Starts emitting from the start of a cycle; a one-shot plays its cycle again.
    void play();
    // No more emission; live particles run out their lives.
    void stop();
    // Every live particle gone at once.
    void clear();
    // `n` particles now, whatever the rate (as many as the pool has room for).
    void emit(int n);

    bool isPlaying() const { return playing_; }
    // Playing or still showing particles.
    bool isAlive() const { return playing_ || live_ > 0; }
    int liveCount() const { return live_; }
    const Particle& particle(int i) const { return pool_[static_cast<size_t>(i)]; }
    Vec3 worldPosition(int i) const;
    float size(int i) const;
    Color colorOf(int i) const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    // Advances by `dt` seconds of game time: emission, ageing, motion. update() calls it with the frame time.
    void simulate(float dt);

    // The enabled systems, in the order they were enabled (for the renderer).
    static const std::vector<Handle>& enabledSystems();

    // Sizes the particle store for maxParticles now; awake does it otherwise. A copy made asleep (a
    // pool's) calls it when made, so its first wake mid-run takes nothing from the heap.
    void reservePool();

  private:
    void spawn();
    float random01();

    std::vector<Particle> pool_;  // live particles first: [0, live_)
    int live_ = 0;
    bool playing_ = false;
    float cycleTime_ = 0;  // seconds into the current cycle
    float owed_ = 0;  // emission carried between frames, particles
    bool burstDue_ = false;
    uint32_t rng_ = 0;
};

}  // namespace zv
