#pragma once
// What the renderer draws and what animates it: meshes with colours, cameras, lights, animators,
// particle effects and sky materials. State only; the OpenGL renderer reads it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/fx/particle_system.h"
#include "platform/object/object.h"

namespace zv {

enum class MeshKind { Box, Cylinder, Plane, Quad, Sphere };

struct Bounds;

class MeshRenderer : public Component {
  public:
    MeshKind mesh = MeshKind::Box;
    Color color{0.8f, 0.8f, 0.8f, 1};
    bool emissive = false;  // drawn unlit, as a glowing light or a marking

    // World-space box around the mesh (every mesh fills at most the unit cube of its object).
    Bounds bounds() const;
};

class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    int depth = 0;
    Color background{0.55f, 0.75f, 0.95f, 1};

    // The enabled camera on an active object tagged "MainCamera".
    static Camera* main();

    void onEnable() override;
    void onDisable() override;
};

enum class LightType { Directional, Point, Spot };

class Light : public Component {
  public:
    LightType type = LightType::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;
};

// Plays an animation controller (content/animations/NAME.json) on its object and the children the
// clips name, steered by named bool / float / trigger parameters. Disabled, it stops where it is;
// enabled again, it carries on from there.
class Animator : public Component {
  public:
    float speed = 1;  // scales the clips and the crossfades
    AnimControllerRef controller;  // none: parameters only, nothing moves

    void setBool(std::string_view name, bool v);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float v);
    float getFloat(std::string_view name) const;
    void setTrigger(std::string_view name) { setBool(name, true); }
    int setCount() const { return sets_; }

    // The playing state ("" before the first evaluation or without a controller) and seconds in it.
    std::string_view stateName() const;
    double stateTime() const { return play_.time; }
    bool crossfading() const { return play_.blendDuration > 0; }

    void onEnable() override;
    void onDisable() override;
    // Advances playback by `dt` seconds of game time and writes the pose; evaluateAnimators calls it.
    void evaluate(float dt);

  private:
    struct Param {
        std::string name;
        float value;
    };
    Param* find(std::string_view n);
    const Param* find(std::string_view n) const;
    void bind();
    bool resolve(size_t channel, bool report);  // false: the channel's target is missing
    bool conditionsHold(const AnimTransition& t) const;
    void snapshot(const AnimClip& clip);
    // These return false when an event handler or a written pose switched the animator off.
    bool pickTransition();
    bool enter(int state, float duration);
    bool fireEvents(double from, double to);
    bool fire(const AnimEvent& e);
    bool apply(const AnimClip& clip);

    std::vector<Param> params_;
    int sets_ = 0;
    AnimPlayback play_;
};

// The scene's environment: sky colour, fog and the sun.
class Environment : public Component {
  public:
    Color sky{0.55f, 0.75f, 0.95f, 1};
    Color fog{0.7f, 0.8f, 0.9f, 1};
    float fogStart = 60;
    float fogEnd = 400;
    Vec3 sunDirection{-0.4f, -1, 0.5f};
    Color sun{1, 0.97f, 0.9f, 1};
    float ambient = 0.35f;

    static Environment* active();

    void onEnable() override;
    void onDisable() override;
};

}  // namespace zv
