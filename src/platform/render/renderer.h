#pragma once
// The OpenGL 3.3 renderer of the scene's meshes: one directional light, fog and the sky colour.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/particles.h"

namespace zv {

class Light;

class Renderer {
  public:
    Renderer() = default;
    ~Renderer() { release(); }
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current GL 3.3 context; false with a message when the shaders do not build.
    bool init(std::string& err);
    // Draws every active mesh seen by Camera::main() into the current framebuffer of this size.
    void draw(int width, int height);
    // Frees the GL objects; the context must still be current.
    void release();
    // Meshes drawn by the last draw call.
    int drawn() const { return drawn_; }
    // Particle draw calls of the last draw call (one per material in use).
    int particleDraws() const { return particles_.draws(); }

  private:
    struct Mesh {
        unsigned vao = 0, vbo = 0;
        int count = 0;
    };
    void upload(Mesh& m, const std::vector<float>& verts);

    unsigned program_ = 0;
    int uMvp_ = -1, uModelView_ = -1, uNormal_ = -1, uColor_ = -1, uEmissive_ = -1, uLightDir_ = -1,
        uLightColor_ = -1, uAmbient_ = -1, uFogColor_ = -1, uFog_ = -1;
    Mesh meshes_[5];
    std::vector<Light*> glowing_;  // reused every frame
    int drawn_ = 0;
    ParticleRenderer particles_;
};

}  // namespace zv
