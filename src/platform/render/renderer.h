#pragma once
// The OpenGL 3.3 renderer: models and primitives drawn instanced, one model to a draw call; roadside
// props laid by Scatters drawn by ranges of copies near the camera; the sun's shadows on the ground;
// hemisphere ambient light, fog, a sky gradient with the sun's disc and stars; at night a small set of
// point and spot lamps (street lamps, headlights) lighting what stands on the road per vertex and the
// road itself through pools of light.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zv {

// The saved key of the graphics quality (declared with the game's keys): 0 low, 1 medium, 2 high.
inline constexpr std::string_view kGraphicsQualityKey = "graphicsQuality";

struct RenderQuality {
    // The sun's shadows on the ground: none; the casters pressed flat onto it (cheap on the software
    // rasteriser: it pays per pixel of shadow); or looked up in a shadow map (soft edges, a lookup
    // per pixel of ground).
    enum class Shadows { None, Flat, Map };
    Shadows shadows;
    int shadowMapSize;  // texels a side
    float shadowRadius;  // half the side of the square of ground ahead of the camera that takes shadows
    float drawDistance;  // metres; the far hills are drawn beyond it
    int maxLights;  // point and spot lights lit per pixel at once
    float detail;  // scales the distance at which models change to their far meshes
};
// The settings of a quality level; levels out of range are clamped.
RenderQuality renderQuality(int level);

struct RenderStats {
    int drawCalls = 0;  // main pass, including the sky
    int shadowDrawCalls = 0;
    int instances = 0;  // copies of meshes drawn in the main pass
    int triangles = 0;  // in the main pass
    int lights = 0;  // point and spot lights lit this frame
    int models = 0;  // meshes built and uploaded so far
    int quality = 0;
    int particleDrawCalls = 0;  // after the scene: at most one per particle material
};

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current GL 3.3 context; false with a message when the shaders do not build.
    bool init(std::string& err);
    // Draws every active mesh and prop seen by Camera::main() into the current framebuffer of this
    // size. Meshes are built the first time their model is drawn, then kept.
    void draw(int width, int height);
    // Frees the GL objects; the context must still be current.
    void release();
    // Copies of meshes drawn by the last draw call.
    int drawn() const { return stats_.instances; }
    const RenderStats& stats() const { return stats_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

}  // namespace zv
