#pragma once
// What the renderer draws and what animates it: meshes with colours, cameras, lights, animators,
// particle effects and sky materials. State only; the OpenGL renderer reads it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/fx/particle_system.h"
#include "platform/object/object.h"
#include "platform/render/model.h"

namespace zv {

enum class MeshKind { Box, Cylinder, Plane, Quad, Sphere };

struct Bounds;

// A mesh on the object: a model from content/models, or one of the unit primitives. The colour tints
// the model's paint (every part of a primitive is paint).
class MeshRenderer : public Component {
  public:
    MeshKind mesh = MeshKind::Box;
    ModelRef model;  // none: the primitive `mesh`
    Color color{0.8f, 0.8f, 0.8f, 1};
    bool emissive = false;  // drawn unlit, as a glowing light or a marking
    bool castShadows = true;
    // Alternatives for a crowd of copies (traffic): each object takes one model and one paint by its
    // name and creation order, the same in every run. Empty: `model` and `color`.
    std::vector<ModelRef> variants;
    std::vector<Color> palette;

    const ModelRef& shownModel() const;
    Color shownColor() const;
    uint32_t pick() const { return pick_; }
    // World-space box around the primitive (each fills at most the unit cube of its object).
    Bounds bounds() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    // The enabled renderers on active objects, in the order they were enabled.
    static const std::vector<Handle>& enabledList();

  private:
    uint32_t pick_ = 0;
};

// Copies of models laid along the object's +z axis at load, seeded: roadside props, markings, rails.
// Draw data only: no objects are made, and headless runs lay nothing. Both sides of the road are the
// object's +x and -x; models are made for the +x side, facing the road (-x).
class Scatter : public Component {
  public:
    std::vector<ModelRef> models;  // one is chosen for each copy
    std::vector<Color> palette;  // paint of each copy; empty: white (the models' own colours)
    int seed = 1;
    float length = 0;  // metres along +z from the object; 0: the length of the Roadside above it
    float spacing = 10;  // between copies
    float jitter = 0;  // random shift along z, a fraction of the spacing
    float chance = 1;  // of a copy at each step
    Vec2 x{6, 6};  // distance from the object's axis, at least and at most
    int sides = 1;  // 1: the +x side, -1: the -x side, 2: both
    bool stagger = false;  // both sides: the -x side's steps fall half way between the +x side's
    bool turn = true;  // copies on the -x side turn to face the road; off for signs facing the traffic
    Vec2 yaw{0, 0};  // random turn about y, degrees
    Vec2 scale{1, 1};  // random uniform scale, at least and at most
    float y = 0;
    bool castShadows = true;
    bool far = false;  // hills: drawn to the camera's far plane and never fogged out entirely
    float range = 0;  // metres ahead its copies are drawn; 0: the quality's draw distance
    // Each copy of a pooled road piece lays its own props: the seed takes in the object's slot, which
    // is the same in every run (the pieces are made in the same order).
    bool vary = false;

    // A hash of the fields: the renderer lays the copies again when it changes.
    uint64_t layoutHash() const;
    uint64_t layoutSeed() const;

    void onEnable() override;
    void onDisable() override;
    static const std::vector<Handle>& enabledList();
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
    float spotAngle = 60;  // full cone, degrees; spot lights shine along the object's forward
    // The layers it lights; 0: none, the lamp only glows (a car's indicators and brake lamps).
    int cullingMask = -1;

    void onEnable() override;
    void onDisable() override;
    static const std::vector<Handle>& enabledList();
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

// The scene's environment: the sky's gradient and sun disc, fog, the sun and the hemisphere of
// ambient light. A directional Light below it (or anywhere) sets the sun's direction and colour.
class Environment : public Component {
  public:
    Color sky{0.55f, 0.75f, 0.95f, 1};  // overhead
    Color horizon{0, 0, 0, 0};  // unset (alpha 0): the fog's colour
    Color fog{0.7f, 0.8f, 0.9f, 1};
    float fogStart = 60;
    float fogEnd = 400;
    Vec3 sunDirection{-0.4f, -1, 0.5f};  // the way the light travels
    Color sun{1, 0.97f, 0.9f, 1};
    float sunSize = 1.2f;  // the disc's radius, degrees; 0: no disc
    float sunGlow = 0.35f;  // the haze round the disc
    float ambient = 0.35f;
    Color skyAmbient{0.75f, 0.85f, 1, 1};  // ambient light from above and from below
    Color groundAmbient{0.55f, 0.5f, 0.42f, 1};
    float shadowStrength = 0.75f;  // 0: no sun shadows
    bool lampsOn = false;  // street lamps, headlights and lit windows
    float stars = 0;

    static Environment* active();

    void onEnable() override;
    void onDisable() override;
};

// One copy a Scatter lays, in the scatter's own space.
struct ScatterCopy {
    size_t model;  // index into Scatter::models
    Vec3 position;
    float yaw;  // degrees about y
    float scale;
    Color tint;
};
// The copies of `s` over `length` metres: the same for the same fields in every run. Steps stop short
// of `length`, where the next piece (or tile) starts. Every random draw is made whether a copy is kept
// or not, so a lower `chance` removes copies and leaves the others where they were.
void layScatter(const Scatter& s, float length, std::vector<ScatterCopy>& out);

// The props a road piece carries (the Scatters below it) and the piece's length; tiled, the props
// repeat every `length` along the piece's z without end (a straight road as long as the run).
class Roadside : public Component {
  public:
    float length = 200;
    bool tile = false;
};

// One saved-key condition of a LookSwitch: "night=1", or "" for always.
struct LookCondition {
    std::string key;
    int value = 0;
};

// Shows one of its options when the scene starts and hides the others: the first whose condition
// holds on the saved keys (the time of day, the road's look). The keys must be declared ints.
class LookSwitch : public Component {
  public:
    std::vector<Ref<Object>> options;
    std::vector<LookCondition> when;  // one per option

    void awake() override;
    int chosen() const { return chosen_; }

  private:
    int chosen_ = -1;
};

}  // namespace zv
