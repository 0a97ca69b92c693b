#pragma once
// Particles as camera-facing quads, batched by material: every glowing (additive) particle of every system
// in one draw, every blended one (smoke) in another. The batches are built on the CPU, so a headless test
// can read what would be drawn.
#include <string>
#include <vector>

#include "platform/math/math.h"

namespace zv {

class ParticleSystem;

enum class ParticleMaterial { Additive, Blended };
constexpr int kParticleMaterials = 2;

struct ParticleVertex {
    float x, y, z;  // world space
    float r, g, b, a;
    float u, v;  // 0..1 across the quad, for the soft round edge
};

class ParticleBatches {
  public:
    ParticleBatches();
    // Two triangles per live particle of every enabled system on an active object, facing a camera whose
    // right and up axes are given (world space, unit length).
    void build(Vec3 cameraRight, Vec3 cameraUp);
    const std::vector<ParticleVertex>& vertices(ParticleMaterial m) const {
        return verts_[static_cast<int>(m)];
    }
    int quads(ParticleMaterial m) const { return static_cast<int>(vertices(m).size() / 6); }

  private:
    void add(const ParticleSystem& ps, Vec3 right, Vec3 up);
    std::vector<ParticleVertex>
        verts_[kParticleMaterials];  // kept between frames: they grow to the peak once
};

// The GL side: one vertex buffer per material, streamed each frame. Needs a current GL 3.3 context.
class ParticleRenderer {
  public:
    ParticleRenderer() = default;
    ~ParticleRenderer() { release(); }
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    bool init(std::string& err);
    void release();
    // Draws every live particle after the opaque scene, depth-tested against it without writing depth.
    // `viewProj` is column-major; `view` gives the camera's right (row 0) and up (row 1) axes.
    void draw(const float* viewProj, Vec3 cameraRight, Vec3 cameraUp);
    // Draw calls of the last draw: at most one per material.
    int draws() const { return draws_; }
    const ParticleBatches& batches() const { return batches_; }

  private:
    ParticleBatches batches_;
    unsigned program_[kParticleMaterials] = {}, vao_[kParticleMaterials] = {}, vbo_[kParticleMaterials] = {};
    size_t capacity_[kParticleMaterials] = {};  // vertices the buffer holds
    int uViewProj_[kParticleMaterials] = {-1, -1}, uNearFade_[kParticleMaterials] = {-1, -1};
    int draws_ = 0;
};

}  // namespace zv
